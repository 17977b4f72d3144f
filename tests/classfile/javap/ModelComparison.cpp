/*
 * Turns a javap listing and the parsed model of one class file into text, item by item, and
 * collects a line for each pair of texts that differ. CompareWithJavap builds a short-lived
 * Comparison whose Run goes through the header, the interfaces, the constant pool, the fields and
 * then the methods. Each step reports through Check, which appends to one shared list, so the
 * differences come out in that order. Members, interfaces and table rows are paired by position,
 * with their counts checked first so that a surplus on either side is reported.
 */
#include "classfile/javap/ModelComparison.h"
#include "translate/ConstantPool.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace brastok::testing {

namespace {


// The names javap gives the constant-pool tags.
std::string PoolKind(uint8_t tag) {
  switch (tag) {
    // The empty kind equals the empty string ComparePool uses for an index the listing leaves out.
    case 0:
      return "";
    case 1:
      return "Utf8";
    case 3:
      return "Integer";
    case 4:
      return "Float";
    case 5:
      return "Long";
    case 6:
      return "Double";
    case 7:
      return "Class";
    case 8:
      return "String";
    case 9:
      return "Fieldref";
    case 10:
      return "Methodref";
    case 11:
      return "InterfaceMethodref";
    case 12:
      return "NameAndType";
    case 15:
      return "MethodHandle";
    case 16:
      return "MethodType";
    case 17:
      return "Dynamic";
    case 18:
      return "InvokeDynamic";
    case 19:
      return "Module";
    case 20:
      return "Package";
    default:
      return "tag " + std::to_string(tag);
  }
}

// Pads to at least four digits, so 0x21 gives "0x0021". A missing flags value of -1 gives
// "0xffffffff", which no 16-bit flag word can match.
std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

// The model holds internal names and the listing's interfaces are dotted: "java/util/Map$Entry"
// becomes "java.util.Map$Entry", and the '$' stays.
std::string Dotted(std::string name) {
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

// Both sides of a row are formatted here, so one text comparison covers all five values, e.g.
// "start 0 length 5 slot 1 x I".
std::string LocalText(int start, int length, int slot, const std::string& name,
                      const std::string& descriptor) {
  std::ostringstream text;
  text << "start " << start << " length " << length << " slot " << slot << " " << name << " " << descriptor;
  return text.str();
}

class Comparison {
 public:
  Comparison(const JavapClass& javap, const TestClass& parsed) : FJavap(javap), FParsed(parsed) {}

  std::vector<std::string> Run(ComparisonTally& tally) {
    const TClassFile& cf = FParsed.ClassFile();
    Check("minor version", cf.Minor, FJavap.minor);
    Check("major version", cf.Major, FJavap.major);
    Check("class flags", Hex(cf.AccessFlags), Hex(FJavap.flags));
    Check("this_class index", cf.ThisClass, FJavap.thisIndex);
    Check("this class", GetThisClassName(FParsed.ClassFile()), FJavap.thisName);
    Check("super_class index", cf.SuperClass, FJavap.superIndex);
    Check("super class", GetSuperClassName(FParsed.ClassFile()), FJavap.superName);

    Check("interface count", cf.InterfacesCount, FJavap.interfaceCount);
    // Compares the listing with itself: an interface name lost while reading the declaration would
    // otherwise just shorten the loop below.
    Check("interfaces in the declaration", FJavap.interfaces.size(), FJavap.interfaceCount);
    Check("interfaces stored", cf.Interfaces.size(), cf.InterfacesCount);
    for (size_t k = 0; k < std::min(cf.Interfaces.size(), FJavap.interfaces.size()); ++k) {
      Check("interface " + std::to_string(k), Dotted(GetConstantName(FParsed.ClassFile(), cf.Interfaces[k])),
            FJavap.interfaces[k]);
    }

    ComparePool();
    CompareMembers("field", cf.FieldsCount, cf.Fields, FJavap.fieldCount, FJavap.fields);
    CompareMembers("method", cf.MethodsCount, cf.Methods, FJavap.methodCount, FJavap.methods);

    // The tally counts what the listing held, whether or not it agreed, and adds to the old values
    // so that one tally can cover many classes.
    ++tally.classes;
    tally.poolEntries += FJavap.poolKinds.size();
    tally.interfaces += FJavap.interfaces.size();
    tally.fields += FJavap.fields.size();
    tally.methods += FJavap.methods.size();
    for (const JavapMember& method : FJavap.methods) {
      tally.localRows += method.locals.size();
      tally.localTypeRows += method.localTypes.size();
      tally.methodParameters += method.parameters.size();
    }
    return FDifferences;
  }

 private:
  // Values are compared in their printed form, so that numbers of different widths and signedness
  // (a missing value in the listing is -1) compare by value.
  template <class Ours, class Theirs>
  void Check(const std::string& what, const Ours& ours, const Theirs& theirs) {
    const std::string parsedText = Printed(ours);
    const std::string listedText = Printed(theirs);
    if (parsedText == listedText) return;
    FDifferences.push_back(what + ": parsed '" + parsedText + "', javap '" + listedText + "'");
  }

  // A bool prints as 1 or 0, but a one-byte integer would print as a character, so callers must
  // widen it first.
  template <class T>
  static std::string Printed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }

  void ComparePool() {
    const size_t ours = FParsed.ClassFile().ConstantPool.size();
    // One past the highest listed index, to match the model's size, which counts the unused slot
    // 0: a highest index of 30 gives 31. An empty map has no last element to read.
    const size_t theirs = FJavap.poolKinds.empty() ? 0 : size_t(FJavap.poolKinds.rbegin()->first) + 1;
    // Runs to the larger end so that extra entries on either side show up; PoolEntry may therefore
    // be asked for an index past the model's pool.
    for (size_t index = 1; index < std::max(ours, theirs); ++index) {
      // A Long or Double takes two indexes and javap lists only the first: with a Long at #5, #6
      // is not found and the model must hold tag 0 there.
      const auto listed = FJavap.poolKinds.find(static_cast<int>(index));
      Check("constant pool #" + std::to_string(index), PoolKind(FParsed.ClassFile().PoolEntry(index).Tag),
            listed == FJavap.poolKinds.end() ? std::string() : listed->second);
    }
  }

  // Serves fields and methods alike. Since pairing is by position, one member missing in the
  // middle also makes the later pairs differ.
  template <class Member>
  void CompareMembers(const std::string& kind, uint16_t count, const std::vector<Member>& ours,
                      int listedCount, const std::vector<JavapMember>& theirs) {
    Check(kind + " count", count, listedCount);
    Check(kind + "s in the listing", theirs.size(), listedCount);
    Check(kind + "s stored", ours.size(), count);
    for (size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k) {
      const Member& member = ours[k];
      const JavapMember& listed = theirs[k];
      const std::string label = kind + " #" + std::to_string(k) + " (" + listed.declaration + ")";
      Check(label + " name", GetUtf8Text(FParsed.ClassFile(), member.Name_Index), listed.name);
      Check(label + " descriptor", GetUtf8Text(FParsed.ClassFile(), member.Descriptor_Index), listed.descriptor);
      Check(label + " flags", Hex(member.Access_Flags), Hex(listed.flags));
      // Fields pass through here too: without a Code attribute and with maxStack at -1, both sides
      // say no and the check agrees.
      CompareCode(label, member.Attributes, listed);
      CompareParameters(label, member.Attributes, listed);
    }
  }

  void CompareParameters(const std::string& label, const TTable<TAttribute_Info>& attributes,
                         const JavapMember& listed) {
    std::string ours;
    for (const TAttribute_Info& attribute : attributes) {
      if (GetUtf8Text(FParsed.ClassFile(), attribute.Attribute_Name_Index) != "MethodParameters") continue;
      // Widened to int because Printed would stream a one-byte count as a character.
      Check(label + " MethodParameters count", int{attribute.parameters_count}, attribute.parameters.size());
      for (const auto& row : attribute.parameters) ours += " " + GetUtf8Text(FParsed.ClassFile(), row.name_index);
    }
    std::string theirs;
    // Each name gets a leading space on both sides, so names and order must match; no attribute
    // and an attribute without rows both give the empty string.
    for (const std::string& name : listed.parameters) theirs += " " + name;
    Check(label + " MethodParameters", ours, theirs);
  }

  void CompareCode(const std::string& label, const TTable<TAttribute_Info>& attributes,
                   const JavapMember& listed) {
    const TAttribute_Info* code = nullptr;
    for (const TAttribute_Info& attribute : attributes) {
      if (GetUtf8Text(FParsed.ClassFile(), attribute.Attribute_Name_Index) == "Code") code = &attribute;
    }
    // Zero is a valid stack size, so only a negative value means the listing had no Code.
    Check(label + " has Code", code != nullptr, listed.maxStack >= 0);
    if (code == nullptr) return;
    Check(label + " max stack", code->Max_Stack, listed.maxStack);
    Check(label + " max locals", code->Max_Locals, listed.maxLocals);

    // Rows are gathered across all inner attributes in file order, since one Code may carry
    // several tables of the same kind.
    std::vector<std::string> locals, localTypes;
    for (const auto& inner : code->code_attributes) {
      const std::string name = GetUtf8Text(FParsed.ClassFile(), inner.code_attribute_name_index);
      for (const auto& row : inner.LocalVariableTables) {
        if (name != "LocalVariableTable") continue;
        locals.push_back(LocalText(row.Start_PC, row.Length, row.Index, GetUtf8Text(FParsed.ClassFile(), row.Name_Index),
                                   GetUtf8Text(FParsed.ClassFile(), row.Descriptor_Index)));
      }
      for (const auto& row : inner.LocalVariableTypeTables) {
        if (name != "LocalVariableTypeTable") continue;
        localTypes.push_back(LocalText(row.Start_PC, row.Length, row.Index,
                                       GetUtf8Text(FParsed.ClassFile(), row.Name_Index),
                                       GetUtf8Text(FParsed.ClassFile(), row.signature_index)));
      }
    }
    CompareRows(label + " LocalVariableTable", locals, listed.locals);
    CompareRows(label + " LocalVariableTypeTable", localTypes, listed.localTypes);
  }

  void CompareRows(const std::string& label, const std::vector<std::string>& ours,
                   const std::vector<JavapLocal>& theirs) {
    // Comes before the rows, so a dropped row is reported first as a count: 3 against 2 gives this
    // line, then rows 0 and 1 are still compared.
    Check(label + " rows", ours.size(), theirs.size());
    for (size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k) {
      const JavapLocal& row = theirs[k];
      Check(label + " row " + std::to_string(k), ours[k],
            LocalText(row.start, row.length, row.slot, row.name, row.descriptor));
    }
  }

  // Both objects belong to the caller and must outlive the comparison.
  const JavapClass& FJavap;
  const TestClass& FParsed;
  std::vector<std::string> FDifferences;
};

}  // namespace

std::vector<std::string> CompareWithJavap(const JavapClass& javap, const TestClass& parsed,
                                          ComparisonTally* tally) {
  // Takes the counts when the caller passes no tally, so Run needs no null check.
  ComparisonTally ignored;
  return Comparison(javap, parsed).Run(tally != nullptr ? *tally : ignored);
}

}  // namespace brastok::testing
