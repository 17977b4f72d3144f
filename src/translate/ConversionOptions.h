// The options of a conversion, in one value: the run hands it to the translation and the unit writer,
// and the fronts fill it. Their defaults, keys and captions are in one table (app/OptionTable.h,
// DefaultOptions); a value made here has every option off.
#pragma once

namespace brastok {

struct ConversionOptions {
  // Declare classes without any access flag (old compilers write package-private classes so).
  bool IsGetNoAccessForClass = false;
  // Declare fields and methods without any access flag.
  bool IsGetNoAccessForItem = false;
  // Wrap the declarations and the implementation part in {$IFDEF ANDROID}.
  bool IsAutoAddDefineANDROID = false;
  // Name Java interfaces "JI..." instead of "J...".
  bool IsJavaInstanceJI = false;
  // Write the RegisterTypes procedure and its call.
  bool IsAutoAddRegisterTypes = false;
  // One merged unit for all classes of a run instead of a unit per class.
  bool MultiMode = false;
  // Add the JVM descriptors as comments.
  bool IsAutoAddTypeSignatures = false;
  // Derive the interfaces from the super class's interfaces instead of JObject.
  bool IsUsesSuperClass = false;
  // Give a repeated class name a numbered suffix.
  bool RenameDuplicateClassNameTo_NNN = false;
  // Declare the class types the unit only refers to (neither declared by the run, nor brought by
  // Androidapi.JNI.JavaTypes, nor mapped to a unit by the settings) as opaque classes in the unit.
  bool IsDeclareExternalTypes = false;
  // Derive each interface's GUID from its class's Java name instead of drawing it at random, so
  // that converting the same classes again gives the same GUIDs.
  bool IsStableGUIDs = false;
};

}  // namespace brastok
