unit Androidapi.JNI.Os;

{ A stand-in for the RTL's unit of android.os: only the class that the Android test library uses, as
  the two interfaces and the import class that the real unit declares for it. }

interface

uses
  Androidapi.JNIBridge;

type
  JBundleClass = interface(JObjectClass)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E21}']
  end;

  JBundle = interface(JObject)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E22}']
  end;

  TJBundle = class(TJavaGenericImport<JBundleClass, JBundle>) end;

implementation

end.
