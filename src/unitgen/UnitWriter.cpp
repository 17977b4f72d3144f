#include "unitgen/UnitWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ParallelFor.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "base/Version.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"
#include "translate/ParameterListScratch.h"
#include "translate/TypeTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/ChangeLists.h"
#include "unitgen/ClassNaming.h"

namespace brastok {

namespace {

constexpr char kEol[] = "\r\n";

// A unit's text as it is built, once, append-only.
class TextBuilder {
 public:
  TextBuilder() { text_.reserve(1 << 14); }
  // Room for about `bytes`; an estimate above the final size costs only address space, as pages
  // never written are never touched, while growing by copies would touch every page twice.
  void Expect(size_t bytes) { text_.reserve(bytes); }
  // Appends the pieces as one line.
  template <class... Pieces>
  void Line(const Pieces&... pieces) {
    Append(pieces...);
    text_ += kEol;
  }
  // Appends the pieces to the line under way.
  template <class... Pieces>
  void Append(const Pieces&... pieces) {
    (text_.append(pieces), ...);
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Archive names such as commons-lang3-3.12.0 are no unit names; lib.core is one.
std::string ValidUnitNamePart(const std::string& name) {
  std::string result = name;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) >= 0x80 || IsAsciiLetterOrDigit(c) || c == '_') continue;
    if (c != '.') {
      result[i] = '_';
      continue;
    }
    const bool atEnd = i == 0 || i + 1 == name.size();
    const bool nextToDot = (i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.');
    const bool beforeDigit = i + 1 < name.size() && IsAsciiDigit(name[i + 1]);
    if (atEnd || nextToDot || beforeDigit) result[i] = '_';
  }
  if (!result.empty() && IsAsciiDigit(result[0])) result.insert(0, "_");
  return result;
}

std::string PascalQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// An upper estimate of a unit's size: a class block's fixed lines, a field's three lines and a
// method's line, each with room for long names and parameter lists.
size_t ExpectedUnitSize(const DeclaredList& list) {
  constexpr size_t kPerClass = 1024, kPerField = 320, kPerMethod = 256;
  size_t bytes = 4096;
  for (const DeclaredClass* e : list) {
    if (e == nullptr) continue;
    bytes += kPerClass + kPerField * e->model->Fields.size() + kPerMethod * e->model->Methods.size();
  }
  return bytes;
}

// Preparing members and writing class blocks pay off on a thread of their own from this many
// classes on; a unit of one class is written as it is.
constexpr size_t kClassesWorthAThread = 256;

// An upper estimate of an external class's lines.
constexpr size_t kPerExternalClass = 768;

bool IsConstructor(const PreparedMethod& method) {
  return SameTextAscii(method.Name_Pascal, "<init>");
}

// The identifier a name declares: a reserved word is written with "&", which is no part of it.
std::string_view DeclaredIdentifier(std::string_view name) {
  return !name.empty() && name[0] == '&' ? name.substr(1) : name;
}

// The types of a parameter list "(name: Type; name2: Type2)", upper-cased, each followed by ";".
// Parameter names are identifiers and types hold no ": ", so the text splits at the separators.
void AppendParameterTypes(std::string_view list, std::string& out) {
  if (list.size() < 2) return;  // no parameters
  list = list.substr(1, list.size() - 2);
  for (size_t start = 0;;) {
    const size_t colon = list.find(": ", start);
    if (colon == std::string_view::npos) return;
    const size_t end = list.find("; ", colon + 2);
    for (char c : list.substr(colon + 2, end - (colon + 2))) out += UpperAscii(c);
    out += ';';
    if (end == std::string_view::npos) return;
    start = end + 2;
  }
}

// The identifiers declared so far in one interface, upper-cased: Pascal compares identifiers without
// case, and one interface may not declare an identifier twice except as overloads of one method with
// different parameter types. Java tells apart what Pascal does not (fields CD_long and CD_LONG, a
// constant NOP and a method nop(), methods that differ only in their result); of such declarations
// the first one written stays and the later ones are left out, with a comment in their place that
// says why. Nothing is renamed, because the bridge finds a Java member by the name it is declared with.
//
// A property always finds its accessors: an accessor is left out only after an accessor of a field
// whose name is the same ignoring case, and that field's property comes before this one's and takes
// (or finds taken) the same identifier, so this property is left out as well.
class InterfaceNames {
 public:
  enum class Kind { kAccessor, kProperty, kMethod };
  // A declaration that took an identifier: what it is, and how it spelled the identifier.
  struct Declaration {
    Kind kind;
    std::string spelled;
  };

  void Clear() {
    owners_.clear();
    methods_.clear();
  }
  // An accessor or a property: null, and the identifier taken, when no earlier declaration took it;
  // else the declaration that took it.
  const Declaration* TakeForField(std::string_view identifier, Kind kind) {
    const auto taken = owners_.try_emplace(UpperAscii(identifier), Declaration{kind, std::string(identifier)});
    return taken.second ? nullptr : &taken.first->second;
  }
  // A method: null, and the identifier taken, unless an accessor or a property took it or an earlier
  // method of the identifier has the same parameter types; else the declaration that took it.
  const Declaration* TakeForMethod(std::string_view identifier, std::string_view parameterList) {
    std::string key = UpperAscii(identifier);
    const auto taken = owners_.try_emplace(key, Declaration{Kind::kMethod, std::string(identifier)});
    if (!taken.second && taken.first->second.kind != Kind::kMethod) return &taken.first->second;
    key += '(';
    AppendParameterTypes(parameterList, key);
    const auto method = methods_.try_emplace(std::move(key), Declaration{Kind::kMethod, std::string(identifier)});
    return method.second ? nullptr : &method.first->second;
  }

 private:
  std::unordered_map<std::string, Declaration> owners_;   // who took each identifier first
  std::unordered_map<std::string, Declaration> methods_;  // identifier "(" parameter types, of written methods
};

// The comment that stands where a declaration of `name` (a `kind`) was left out because `taken`,
// declared before it, is the same identifier to Pascal.
std::string LeftOutComment(std::string_view name, InterfaceNames::Kind kind,
                           const InterfaceNames::Declaration& taken) {
  std::string line = "    // ";
  line.append(name);
  line += ": left out, its name repeats ";
  if (taken.kind != kind) {
    static const char* const kKinds[] = {"the accessor ", "the property ", "the method "};
    line += kKinds[static_cast<int>(taken.kind)];
  }
  line += taken.spelled;
  if (taken.spelled != name)
    line += " (Pascal ignores case)";
  else if (kind == InterfaceNames::Kind::kMethod && taken.kind == kind)
    line += " with the same parameter types";
  return line;
}

}  // namespace

std::string MergedUnitName(const std::string& archivePath) {
  std::string name(Trim(archivePath));
  if (name.empty()) name = "Noname.jar";
  name = FileNamePart(name);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return JavaUnitName(ValidUnitNamePart(name));
}

std::string GenerationTimeText(const std::tm& local) {
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  return LocaleDateTimeText(local, !midnight);
}

std::string GenerationTimeText() { return GenerationTimeText(SystemUnitStamps().GenerationTime()); }

class UnitWriter {
 public:
  static UnitText Write(const UnitEntries& entries, const UnitRequest& request);

 private:
  UnitWriter(const ConversionOptions& options, const ClassNameChanges& changes, const ClassRenames& renames,
             const UnitStamps& stamps)
      : options_(options), classNameChanges_(changes), renames_(renames), stamps_(stamps), types_(changes, &renames) {}

  static void PrepareAllMembers(const DeclaredList& list, unsigned threads);
  void ClassBlocks(const std::vector<DeclaredClass*>& order, unsigned threads);
  void Banner();
  void Heading(const std::string& unitName);
  void ForwardDeclarations(const DeclaredList& list, const std::vector<ExternalClass>& externals);
  void ClassBlock(const DeclaredClass& e);
  // The block of a class the unit only refers to: both interfaces without members, and its import class.
  void ExternalClassBlock(const ExternalClass& external);
  void InterfaceHeading(const DeclaredClass& e, const char* suffix, const std::string& defaultBase);
  // Writes the method's line unless the interface already declares what Pascal would take for it.
  void MethodLine(const DeclaredClass& e, const PreparedMethod& method, const char* head, std::string_view name,
                  std::string_view result);
  // Takes an accessor's or a property's identifier; when an earlier declaration has it, writes the
  // comment that stands for the left-out one instead and returns false.
  bool TakeFieldName(const std::string& identifier, InterfaceNames::Kind kind);
  // The Pascal type of a field; "Pointer" when the descriptor gives none.
  std::string_view FieldType(const PreparedField& field);
  // The GUID line of one of the class's interfaces: name-based with IsStableGUIDs, else random.
  void GuidLine(std::string_view javaName, GuidRole role);
  void DescriptorComment(std::string_view prefix, std::string_view descriptor, std::string_view suffix);
  void Tail(const DeclaredList& list, const std::vector<ExternalClass>& externals, const std::string& unitName);

  const ConversionOptions& options_;
  const ClassNameChanges& classNameChanges_;
  const ClassRenames& renames_;
  const UnitStamps& stamps_;
  TextBuilder out_;
  PascalTypeCache types_;
  ParameterListScratch parameterScratch_;
  std::string parameters_;  // the parameter list of the method line under way
  InterfaceNames names_;    // of the interface under way
};

UnitText WriteUnit(const UnitEntries& entries, const UnitRequest& request) {
  return UnitWriter::Write(entries, request);
}

UnitText UnitWriter::Write(const UnitEntries& entries, const UnitRequest& request) {
  // The classes as this unit declares them; places without a class stay null.
  std::vector<DeclaredClass> declared(entries.size());
  DeclaredList list(entries.size(), nullptr);
  DeclaredClass* holder = nullptr;  // the first class: in a unit of one class, the class
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].model == nullptr) continue;
    declared[i].model = entries[i].model;
    declared[i].options = entries[i].options;
    list[i] = &declared[i];
    if (holder == nullptr) holder = list[i];
  }
  if (holder == nullptr) return {};

  const ConversionOptions& options = request.options;
  static const ChangeListSections kNoChangeLists;
  const ChangeListSections& changeLists = request.changeLists != nullptr ? *request.changeLists : kNoChangeLists;
  const ClassNameChanges classNameChanges(changeLists.JavaClassNameChangeList);
  const UnitStamps& stamps = request.stamps != nullptr ? *request.stamps : SystemUnitStamps();
  const bool merged = list.size() > 1;

  // Everything is named before a line is written: the class names must not clash with the names
  // that the types the members use bring in from Androidapi.JNI.JavaTypes.
  const unsigned threads = WorkerThreads(list.size(), kClassesWorthAThread);
  PrepareAllMembers(list, threads);
  const std::vector<std::string> typeDescriptors =
      UsesClauseBuilder::CollectTypeDescriptors(list, options.IsUsesSuperClass);
  std::unordered_set<std::string> takenNames;
  if (options.RenameDuplicateClassNameTo_NNN || options.IsDeclareExternalTypes)
    takenNames = UsesClauseBuilder::JavaTypesNames(typeDescriptors, classNameChanges);
  ClassRenames renames;
  static const std::unordered_set<std::string> kNoNames;
  // A class of a unit of its own is declared under its own name unless the bridge has it, so that
  // other units can name it; what clashes with it there is qualified by its unit instead.
  const std::unordered_set<std::string>& namesTakenBeforeTheList =
      !options.RenameDuplicateClassNameTo_NNN ? kNoNames : merged ? takenNames : ClassNaming::BridgeNames();
  ClassNaming::NameClasses(list, options, classNameChanges, namesTakenBeforeTheList, renames);
  if (options.RenameDuplicateClassNameTo_NNN) ClassNaming::ResolveSuperClassNames(list);

  // The classes the unit names but nothing it can see declares; with the option, it declares them.
  const RunClassSet* runClasses = merged ? nullptr : request.runClasses.get();
  std::unordered_set<std::string> declaredAsExternal;
  std::vector<ExternalClass> externals;
  if (options.IsDeclareExternalTypes) {
    const std::vector<std::string> externalNames = UsesClauseBuilder::ExternalClassNames(
        list, typeDescriptors, changeLists.UsesChangeList, classNameChanges,
        runClasses != nullptr ? &runClasses->names : nullptr);
    externals =
        ClassNaming::NameExternalClasses(externalNames, list, options, std::move(takenNames), renames);
    // A merged unit leaves out the unit of an external class that it could not declare (numbered
    // renaming off); a unit of one class names such a class by its unit, qualified.
    if (merged) {
      declaredAsExternal.insert(externalNames.begin(), externalNames.end());
    } else {
      for (const ExternalClass& external : externals) declaredAsExternal.insert(external.javaName);
    }
  }

  if (!merged) {
    ClassNaming::NameReferencedClasses(*holder, runClasses, typeDescriptors, externals,
                                       changeLists.UsesChangeList, classNameChanges, options, renames);
  }
  UnitText unit;
  unit.unitName = merged ? request.unitName : holder->unitName;
  unit.usedUnits =
      UsesClauseBuilder::UsesUnits(list, typeDescriptors, changeLists.UsesChangeList, declaredAsExternal);

  UnitWriter writer(options, classNameChanges, renames, stamps);
  writer.out_.Expect(ExpectedUnitSize(list) + kPerExternalClass * externals.size());
  writer.Banner();
  writer.Heading(unit.unitName);
  writer.out_.Line("uses");
  writer.out_.Line(UsesClauseBuilder::UsesClauseText(unit.usedUnits));
  writer.out_.Line();
  writer.ForwardDeclarations(list, externals);
  writer.out_.Line();
  writer.out_.Line("// ===== Interface declarations =====");
  writer.out_.Line();
  for (const ExternalClass& external : externals) writer.ExternalClassBlock(external);
  writer.ClassBlocks(ClassNaming::BlockOrder(list, options.IsUsesSuperClass), threads);
  writer.Tail(list, externals, unit.unitName);
  unit.text = writer.out_.Take();
  return unit;
}

// Each entry's members are its own, so entries are prepared side by side.
void UnitWriter::PrepareAllMembers(const DeclaredList& list, unsigned threads) {
  ParallelFor(list.size(), threads, [&](size_t i, unsigned) {
    if (list[i] != nullptr) list[i]->members = PrepareMembers(*list[i]->model, list[i]->options);
  });
}

// The class blocks in `order`. With several threads, runs of blocks are written into texts of their
// own, each thread with its own type cache, and the texts are appended in order.
void UnitWriter::ClassBlocks(const std::vector<DeclaredClass*>& order, unsigned threads) {
  if (threads <= 1) {
    for (const DeclaredClass* e : order) ClassBlock(*e);
    return;
  }
  constexpr size_t kRunsPerThread = 8;  // short runs keep the threads busy until the end
  const size_t runs = std::min(order.size(), size_t{threads} * kRunsPerThread);
  std::vector<std::string> texts(runs);
  std::vector<UnitWriter> writers(threads, UnitWriter(options_, classNameChanges_, renames_, stamps_));
  ParallelFor(runs, threads, [&](size_t run, unsigned worker) {
    UnitWriter& part = writers[worker];
    for (size_t k = run * order.size() / runs; k < (run + 1) * order.size() / runs; ++k)
      part.ClassBlock(*order[k]);
    texts[run] = part.out_.Take();
  });
  for (std::string& text : texts) out_.Append(text);
}

void UnitWriter::Banner() {
  static const std::string kRule = "//" + std::string(52, '=');
  out_.Line(kRule);
  out_.Line("//");
  out_.Line("//  转换来自Velmora(原Quarnix)");
  out_.Line("//  Brastok Pas: Java classes declared for the Android JNI bridge.");
  out_.Line("//  请不要移除以上的任何信息。");
  out_.Line("//  Generated by Brastok Pas; complete the uses clause where needed.");
  out_.Line("//");
  out_.Line("//  生成时间：", GenerationTimeText(stamps_.GenerationTime()));
  out_.Line("//  工具版本：", kVersionText);
  out_.Line("//");
  out_.Line(kRule);
}

void UnitWriter::Heading(const std::string& unitName) {
  out_.Line("unit ", unitName, ";");
  out_.Line();
  out_.Line("interface");
  out_.Line();
  if (options_.IsAutoAddDefineANDROID) out_.Line("{$IFDEF ANDROID}");
}

void UnitWriter::ForwardDeclarations(const DeclaredList& list, const std::vector<ExternalClass>& externals) {
  out_.Line();
  out_.Line("type");
  out_.Line("// ===== Forward declarations =====");
  out_.Line();
  for (const ExternalClass& external : externals)
    out_.Line("  J", external.baseName, " = interface; //", ReplaceAll(external.javaName, '/', '.'));
  for (const DeclaredClass* e : list) {
    if (e != nullptr) out_.Line("  J", e->baseName, " = interface; //", ReplaceAll(e->thisClass, '/', '.'));
  }
}

// The heading of the class interface (suffix "Class", default base JObjectClass) or of the instance
// interface (no suffix, default base JObject or IJavaInstance).
void UnitWriter::InterfaceHeading(const DeclaredClass& e, const char* suffix, const std::string& defaultBase) {
  // A Java interface's super class is java/lang/Object, so it keeps the default bases.
  const bool superIsObject = SameTextAscii(e.superClass, "java/lang/Object");
  const bool useSuper = options_.IsUsesSuperClass && (!e.isInterface || !superIsObject);
  std::string line = "  J" + e.baseName + suffix + " = interface(" +
                     (useSuper ? e.superUnit + "J" + e.superBaseName + suffix : defaultBase) + ")";
  if (!superIsObject) {
    line += useSuper ? " // or " + defaultBase : " // SuperClass: J" + e.superBaseName + suffix;
    if (options_.IsAutoAddTypeSignatures) line += " // SuperSignature: " + e.superClass;
  }
  out_.Line(line);
}

// One method line: head, name, parameter list, result type when there is one, then the marks.
void UnitWriter::MethodLine(const DeclaredClass& e, const PreparedMethod& method, const char* head,
                            std::string_view name, std::string_view result) {
  parameters_.clear();
  AppendParameterList(*e.model, *method.info, types_, parameterScratch_, parameters_);
  const std::string_view identifier = DeclaredIdentifier(name);
  if (const InterfaceNames::Declaration* taken = names_.TakeForMethod(identifier, parameters_)) {
    out_.Line(LeftOutComment(identifier, InterfaceNames::Kind::kMethod, *taken));
    return;
  }
  out_.Append(head, name, parameters_);
  if (!result.empty()) out_.Append(": ", result);
  out_.Append("; cdecl;");
  if (method.IsOverload) out_.Append(" overload;");
  if (IsDeprecated(*e.model, *method.info)) out_.Append(" //Deprecated");
  DescriptorComment(" //", method.Descriptor, "");
  out_.Line();
}

bool UnitWriter::TakeFieldName(const std::string& identifier, InterfaceNames::Kind kind) {
  const InterfaceNames::Declaration* taken = names_.TakeForField(identifier, kind);
  if (taken == nullptr) return true;
  out_.Line(LeftOutComment(identifier, kind, *taken));
  return false;
}

std::string_view UnitWriter::FieldType(const PreparedField& field) {
  return TypeOrPointer(types_.ResultType(field.Descriptor));  // a view into the cache, which keeps it
}

// The descriptor as a comment, when the option asks for signatures.
void UnitWriter::DescriptorComment(std::string_view prefix, std::string_view descriptor,
                                   std::string_view suffix) {
  if (options_.IsAutoAddTypeSignatures) out_.Append(prefix, descriptor, suffix);
}

void UnitWriter::ClassBlock(const DeclaredClass& e) {
  const PreparedMembers& members = e.members;
  const ConversionOptions& classOptions = e.options;  // as the class was converted
  const std::string constructorResult = "J" + e.baseName;

  InterfaceHeading(e, "Class", "JObjectClass");
  GuidLine(e.thisClass, GuidRole::kClassInterface);
  names_.Clear();
  out_.Line("    { static Property Methods }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsStaticItemVisible(f.info->Access_Flags, classOptions)) continue;
    if (!TakeFieldName("_Get" + f.Name, InterfaceNames::Kind::kAccessor)) continue;
    out_.Append("    {class} function _Get", f.Name, ": ", FieldType(f), ";");
    DescriptorComment(" //", f.Descriptor, "");
    out_.Line();
  }
  out_.Line();
  out_.Line("    { static Methods }");
  for (const PreparedMethod& m : members.Methods) {
    if (m.Name_Pascal.empty()) continue;
    if (IsConstructor(m)) {
      if (IsItemVisible(m.info->Access_Flags, classOptions))
        MethodLine(e, m, "    {class} function ", "init", constructorResult);
    } else if (IsStaticItemVisible(m.info->Access_Flags, classOptions)) {
      const std::string& result = types_.ResultType(m.Descriptor);
      MethodLine(e, m, result.empty() ? "    {class} procedure " : "    {class} function ", m.Name_Pascal,
                 result);
    }
  }
  out_.Line();
  out_.Line("    { static Property }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsStaticItemVisible(f.info->Access_Flags, classOptions)) continue;
    if (!TakeFieldName(f.Name, InterfaceNames::Kind::kProperty)) continue;
    out_.Line("    {class} property ", EscapeMemberName(f.Name), ": ", FieldType(f),
              " read _Get", f.Name, ";");
  }
  out_.Line("  end;");
  out_.Line();

  out_.Line("  [JavaSignature('", e.thisClass, "')]");
  InterfaceHeading(e, "", e.objectClassName);
  GuidLine(e.thisClass, GuidRole::kInstanceInterface);
  names_.Clear();
  out_.Line("    { Property Methods }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsInstanceItemVisible(f.info->Access_Flags, classOptions)) continue;
    const std::string_view type = FieldType(f);
    if (TakeFieldName("_Get" + f.Name, InterfaceNames::Kind::kAccessor)) {
      out_.Append("    function _Get", f.Name, ": ", type, ";");
      DescriptorComment(" //", f.Descriptor, "");
      out_.Line();
    }
    if (TakeFieldName("_Set" + f.Name, InterfaceNames::Kind::kAccessor)) {
      // The setter's parameter "a" + name may itself be a reserved word ("as", "and", "asm").
      out_.Append("    procedure _Set", f.Name, "(", EscapeMemberName("a" + f.Name), ": ",
                  type, ");");
      DescriptorComment(" //(", f.Descriptor, ")V");
      out_.Line();
    }
  }
  out_.Line();
  out_.Line("    { methods }");
  for (const PreparedMethod& m : members.Methods) {
    if (m.Name_Pascal.empty() || IsConstructor(m) || !IsInstanceItemVisible(m.info->Access_Flags, classOptions)) continue;
    const std::string& result = types_.ResultType(m.Descriptor);
    MethodLine(e, m, result.empty() ? "    procedure " : "    function ", m.Name_Pascal, result);
  }
  out_.Line();
  out_.Line("    { Property }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsInstanceItemVisible(f.info->Access_Flags, classOptions)) continue;
    if (!TakeFieldName(f.Name, InterfaceNames::Kind::kProperty)) continue;
    out_.Line("    property ", EscapeMemberName(f.Name), ": ", FieldType(f), " read _Get",
              f.Name, " write _Set", f.Name, ";");
  }
  out_.Line("  end;");
  out_.Line();
  out_.Line("  TJ", e.baseName, " = class(TJavaGenericImport<J", e.baseName, "Class, J", e.baseName, ">) end;");
  out_.Line();
}

void UnitWriter::GuidLine(std::string_view javaName, GuidRole role) {
  out_.Line("  ['", options_.IsStableGUIDs ? NameBasedGuidText(javaName, role) : stamps_.RandomGuid(), "']");
}

void UnitWriter::ExternalClassBlock(const ExternalClass& external) {
  const std::string& name = external.baseName;
  out_.Line("  J", name, "Class = interface(JObjectClass)");
  GuidLine(external.javaName, GuidRole::kClassInterface);
  out_.Line("  end;");
  out_.Line();
  out_.Line("  [JavaSignature('", external.javaName, "')]");
  out_.Line("  J", name, " = interface(JObject)");
  GuidLine(external.javaName, GuidRole::kInstanceInterface);
  out_.Line("  end;");
  out_.Line();
  out_.Line("  TJ", name, " = class(TJavaGenericImport<J", name, "Class, J", name, ">) end;");
  out_.Line();
}

void UnitWriter::Tail(const DeclaredList& list, const std::vector<ExternalClass>& externals,
                      const std::string& unitName) {
  if (options_.IsAutoAddDefineANDROID) out_.Line("{$ENDIF}");
  out_.Line("implementation");
  if (options_.IsAutoAddDefineANDROID) {
    out_.Line("{$IFDEF ANDROID}");
    out_.Line();
  }
  out_.Line();
  if (options_.IsAutoAddRegisterTypes) {
    out_.Line("procedure RegisterTypes;");
    out_.Line("begin");
    auto registration = [&](const std::string& baseName) {
      const std::string name = unitName + ".J" + baseName;
      out_.Line("  TRegTypes.RegisterType(", PascalQuoted(name), ", ", kEol, "    TypeInfo(", name, "));");
    };
    for (const ExternalClass& external : externals) registration(external.baseName);
    for (const DeclaredClass* e : list) {
      if (e != nullptr) registration(e->baseName);
    }
    out_.Line("end;");
    out_.Line();
    out_.Line();
    out_.Line("initialization");
    out_.Line("  RegisterTypes;");
    out_.Line();
    if (options_.IsAutoAddDefineANDROID) {
      out_.Line("{$ENDIF}");
      out_.Line();
    }
  } else if (options_.IsAutoAddDefineANDROID) {
    out_.Line();
    out_.Line("{$ENDIF}");
    out_.Line();
  }
  out_.Line("end.");
}

}  // namespace brastok
