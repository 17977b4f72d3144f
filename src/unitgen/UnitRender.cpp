#include "unitgen/UnitRender.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/AheadOfTurn.h"
#include "base/ParallelFor.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "base/Version.h"
#include "translate/MemberTranslation.h"
#include "translate/ConstantPool.h"
#include "translate/TypeTranslation.h"

namespace brastok {

namespace {

constexpr char kEol[] = "\r\n";

// Text as it is built, append-only, handed on in pieces.
class TextBuilder {
 public:
  TextBuilder() { text_.reserve(1 << 14); }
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
  size_t Size() const { return text_.size(); }
  // The text so far; the builder starts again empty, keeping no buffer of it.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string PascalQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

bool IsConstructor(const PreparedMethod& method) { return SameTextAscii(method.Name_Pascal, "<init>"); }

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
class DeclaredIdentifiers {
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
std::string LeftOutComment(std::string_view name, DeclaredIdentifiers::Kind kind,
                           const DeclaredIdentifiers::Declaration& taken) {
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
  else if (kind == DeclaredIdentifiers::Kind::kMethod && taken.kind == kind)
    line += " with the same parameter types";
  return line;
}

// Writes the parts of one unit: the head and the tail once, the class blocks on as many writers as
// there are threads writing them, each with its own type cache and buffers.
class UnitPartWriter {
 public:
  UnitPartWriter(const UnitPlan& plan, const UnitStamps& stamps)
      : plan_(plan), options_(plan.options), stamps_(stamps), types_(plan.names) {}

  void Head();
  void ClassBlock(const PlannedClass& c);
  void Tail();
  size_t Size() const { return out_.Size(); }
  std::string Take() { return out_.Take(); }

 private:
  void Banner();
  void Heading();
  void ForwardDeclarations();
  // The block of a class the unit only refers to: both interfaces without members, and its import class.
  void ExternalClassBlock(const ExternalClass& external);
  void InterfaceHeading(const PlannedClass& c, const char* suffix, const char* defaultBase);
  // Writes the method's line unless the interface already declares what Pascal would take for it.
  void MethodLine(const PreparedMethod& method, const char* head, std::string_view name, std::string_view result);
  // Takes an accessor's or a property's identifier; when an earlier declaration has it, writes the
  // comment that stands for the left-out one instead and returns false.
  bool TakeFieldName(const std::string& identifier, DeclaredIdentifiers::Kind kind);
  // The Pascal type of a field; "Pointer" when the descriptor gives none.
  std::string_view FieldType(const PreparedField& field);
  // The GUID line of one of the class's interfaces: name-based with IsStableGUIDs, else random.
  void GuidLine(std::string_view javaName, GuidRole role);
  void DescriptorComment(std::string_view prefix, std::string_view descriptor, std::string_view suffix);

  const UnitPlan& plan_;
  const ConversionOptions& options_;
  const UnitStamps& stamps_;
  TextBuilder out_;
  PascalTypeCache types_;
  std::string parameters_;         // the parameter list of the method line under way
  DeclaredIdentifiers declared_;  // of the interface under way
};

void UnitPartWriter::Head() {
  Banner();
  Heading();
  out_.Line("uses");
  const std::vector<std::string>& units = plan_.usedUnits;
  for (size_t i = 0; i < units.size(); ++i) out_.Append("  ", units[i], i + 1 < units.size() ? ", \r\n" : ";");
  out_.Line();
  out_.Line();
  ForwardDeclarations();
  out_.Line();
  out_.Line("// ===== Interface declarations =====");
  out_.Line();
  for (const ExternalClass& external : plan_.externals) ExternalClassBlock(external);
}

void UnitPartWriter::Banner() {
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

void UnitPartWriter::Heading() {
  out_.Line("unit ", plan_.unitName, ";");
  out_.Line();
  out_.Line("interface");
  out_.Line();
  if (options_.IsAutoAddDefineANDROID) out_.Line("{$IFDEF ANDROID}");
}

void UnitPartWriter::ForwardDeclarations() {
  out_.Line();
  out_.Line("type");
  out_.Line("// ===== Forward declarations =====");
  out_.Line();
  for (const ExternalClass& external : plan_.externals)
    out_.Line("  J", external.baseName, " = interface; //", ReplaceAll(external.javaName, '/', '.'));
  for (const PlannedClass& c : plan_.classes)
    out_.Line("  J", c.baseName, " = interface; //", ReplaceAll(c.javaName, '/', '.'));
}

// The heading of the class interface (suffix "Class", default base JObjectClass) or of the instance
// interface (no suffix, default base JObject or IJavaInstance).
void UnitPartWriter::InterfaceHeading(const PlannedClass& c, const char* suffix, const char* defaultBase) {
  // A Java interface's super class is java/lang/Object, so it keeps the default bases.
  const bool superIsObject = SameTextAscii(c.superClass, "java/lang/Object");
  const bool useSuper = options_.IsUsesSuperClass && (!c.isInterface || !superIsObject);
  out_.Append("  J", c.baseName, suffix, " = interface(");
  if (useSuper)
    out_.Append(c.superUnit, "J", c.superBaseName, suffix, ")");
  else
    out_.Append(defaultBase, ")");
  if (!superIsObject) {
    if (useSuper)
      out_.Append(" // or ", defaultBase);
    else
      out_.Append(" // SuperClass: J", c.superBaseName, suffix);
    if (options_.IsAutoAddTypeSignatures) out_.Append(" // SuperSignature: ", c.superClass);
  }
  out_.Line();
}

// One method line: head, name, parameter list, result type when there is one, then the marks.
void UnitPartWriter::MethodLine(const PreparedMethod& method, const char* head, std::string_view name,
                                std::string_view result) {
  parameters_.clear();
  AppendParameterList(method, types_, parameters_);
  const std::string_view identifier = DeclaredIdentifier(name);
  if (const DeclaredIdentifiers::Declaration* taken = declared_.TakeForMethod(identifier, parameters_)) {
    out_.Line(LeftOutComment(identifier, DeclaredIdentifiers::Kind::kMethod, *taken));
    return;
  }
  out_.Append(head, name, parameters_);
  if (!result.empty()) out_.Append(": ", result);
  out_.Append("; cdecl;");
  if (method.IsOverload) out_.Append(" overload;");
  if (method.IsDeprecated) out_.Append(" //Deprecated");
  DescriptorComment(" //", method.Descriptor, "");
  out_.Line();
}

bool UnitPartWriter::TakeFieldName(const std::string& identifier, DeclaredIdentifiers::Kind kind) {
  const DeclaredIdentifiers::Declaration* taken = declared_.TakeForField(identifier, kind);
  if (taken == nullptr) return true;
  out_.Line(LeftOutComment(identifier, kind, *taken));
  return false;
}

std::string_view UnitPartWriter::FieldType(const PreparedField& field) {
  return TypeOrPointer(types_.ResultType(field.Descriptor));  // a view into the cache, which keeps it
}

// The descriptor as a comment, when the option asks for signatures.
void UnitPartWriter::DescriptorComment(std::string_view prefix, std::string_view descriptor,
                                       std::string_view suffix) {
  if (options_.IsAutoAddTypeSignatures) out_.Append(prefix, descriptor, suffix);
}

void UnitPartWriter::ClassBlock(const PlannedClass& c) {
  const PreparedMembers& members = c.prepared->members;
  const ConversionOptions& classOptions = c.options;  // as the class was converted
  const std::string constructorResult = "J" + c.baseName;

  InterfaceHeading(c, "Class", "JObjectClass");
  GuidLine(c.javaName, GuidRole::kClassInterface);
  declared_.Clear();
  out_.Line("    { static Property Methods }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsStaticItemVisible(f.accessFlags, classOptions)) continue;
    if (!TakeFieldName("_Get" + f.Name, DeclaredIdentifiers::Kind::kAccessor)) continue;
    out_.Append("    {class} function _Get", f.Name, ": ", FieldType(f), ";");
    DescriptorComment(" //", f.Descriptor, "");
    out_.Line();
  }
  out_.Line();
  out_.Line("    { static Methods }");
  for (const PreparedMethod& m : members.Methods) {
    if (m.Name_Pascal.empty()) continue;
    if (IsConstructor(m)) {
      if (IsItemVisible(m.accessFlags, classOptions))
        MethodLine(m, "    {class} function ", "init", constructorResult);
    } else if (IsStaticItemVisible(m.accessFlags, classOptions)) {
      const std::string& result = types_.ResultType(m.Descriptor);
      MethodLine(m, result.empty() ? "    {class} procedure " : "    {class} function ", m.Name_Pascal,
                 result);
    }
  }
  out_.Line();
  out_.Line("    { static Property }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsStaticItemVisible(f.accessFlags, classOptions)) continue;
    if (!TakeFieldName(f.Name, DeclaredIdentifiers::Kind::kProperty)) continue;
    out_.Line("    {class} property ", EscapeMemberName(f.Name), ": ", FieldType(f), " read _Get", f.Name, ";");
  }
  out_.Line("  end;");
  out_.Line();

  out_.Line("  [JavaSignature('", c.javaName, "')]");
  InterfaceHeading(c, "", c.instanceBase);
  GuidLine(c.javaName, GuidRole::kInstanceInterface);
  declared_.Clear();
  out_.Line("    { Property Methods }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsInstanceItemVisible(f.accessFlags, classOptions)) continue;
    const std::string_view type = FieldType(f);
    if (TakeFieldName("_Get" + f.Name, DeclaredIdentifiers::Kind::kAccessor)) {
      out_.Append("    function _Get", f.Name, ": ", type, ";");
      DescriptorComment(" //", f.Descriptor, "");
      out_.Line();
    }
    if (TakeFieldName("_Set" + f.Name, DeclaredIdentifiers::Kind::kAccessor)) {
      // The setter's parameter "a" + name may itself be a reserved word ("as", "and", "asm").
      out_.Append("    procedure _Set", f.Name, "(", EscapeMemberName("a" + f.Name), ": ", type, ");");
      DescriptorComment(" //(", f.Descriptor, ")V");
      out_.Line();
    }
  }
  out_.Line();
  out_.Line("    { methods }");
  for (const PreparedMethod& m : members.Methods) {
    if (m.Name_Pascal.empty() || IsConstructor(m) || !IsInstanceItemVisible(m.accessFlags, classOptions))
      continue;
    const std::string& result = types_.ResultType(m.Descriptor);
    MethodLine(m, result.empty() ? "    procedure " : "    function ", m.Name_Pascal, result);
  }
  out_.Line();
  out_.Line("    { Property }");
  for (const PreparedField& f : members.Fields) {
    if (f.Name.empty() || !IsInstanceItemVisible(f.accessFlags, classOptions)) continue;
    if (!TakeFieldName(f.Name, DeclaredIdentifiers::Kind::kProperty)) continue;
    out_.Line("    property ", EscapeMemberName(f.Name), ": ", FieldType(f), " read _Get", f.Name, " write _Set",
              f.Name, ";");
  }
  out_.Line("  end;");
  out_.Line();
  out_.Line("  TJ", c.baseName, " = class(TJavaGenericImport<J", c.baseName, "Class, J", c.baseName, ">) end;");
  out_.Line();
}

void UnitPartWriter::GuidLine(std::string_view javaName, GuidRole role) {
  out_.Line("  ['", options_.IsStableGUIDs ? NameBasedGuidText(javaName, role) : stamps_.RandomGuid(), "']");
}

void UnitPartWriter::ExternalClassBlock(const ExternalClass& external) {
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

void UnitPartWriter::Tail() {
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
      const std::string name = plan_.unitName + ".J" + baseName;
      out_.Line("  TRegTypes.RegisterType(", PascalQuoted(name), ", ", kEol, "    TypeInfo(", name, "));");
    };
    for (const ExternalClass& external : plan_.externals) registration(external.baseName);
    for (const PlannedClass& c : plan_.classes) registration(c.baseName);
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

// Class blocks are handed to the sink in runs of this many; a run is what one thread writes at a time.
constexpr size_t kBlocksPerRun = 64;
// The text a writer collects before it hands it to the sink, when it writes on one thread.
constexpr size_t kPieceBytes = 1 << 18;
// Writing class blocks pays off on threads of their own from this many classes on.
constexpr size_t kClassesWorthAThread = 256;
// The most threads a unit is written on: beyond that the sink, which takes the runs in turn on one
// thread, is what a run waits for.
constexpr unsigned kMostRenderThreads = 8;

// The class blocks on the calling thread, handed on in pieces of about kPieceBytes.
void RenderBlocksInTurn(const UnitPlan& plan, UnitPartWriter& writer, UnitSink& sink) {
  for (size_t index : plan.blockOrder) {
    writer.ClassBlock(plan.classes[index]);
    if (writer.Size() >= kPieceBytes) sink.Write(writer.Take());
  }
}

// The class blocks in runs written ahead on helper threads and handed to the sink in order on the
// calling thread, at most a few runs per thread ahead of the sink, so that memory holds a few runs
// rather than the unit.
void RenderBlocksAhead(const UnitPlan& plan, const UnitStamps& stamps, unsigned threads, UnitSink& sink) {
  const std::vector<size_t>& order = plan.blockOrder;
  const size_t runs = (order.size() + kBlocksPerRun - 1) / kBlocksPerRun;
  std::vector<UnitPartWriter> writers(threads, UnitPartWriter(plan, stamps));
  std::vector<std::string> texts(runs);
  std::vector<std::exception_ptr> failures(runs);
  PrepareAheadTakeTurnsInOrder(
      runs, threads - 1, size_t{threads} * 4,
      [&](size_t run, unsigned worker) {
        try {
          UnitPartWriter& writer = writers[worker];
          const size_t end = std::min(order.size(), (run + 1) * kBlocksPerRun);
          for (size_t k = run * kBlocksPerRun; k < end; ++k) writer.ClassBlock(plan.classes[order[k]]);
          texts[run] = writer.Take();
        } catch (...) {
          failures[run] = std::current_exception();
        }
      },
      [&](size_t run) {
        if (failures[run]) std::rethrow_exception(failures[run]);
        std::string text = std::move(texts[run]);
        sink.Write(text);
      });
}

class StringSink : public UnitSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string GenerationTimeText(const std::tm& local) {
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  return LocaleDateTimeText(local, !midnight);
}

std::string GenerationTimeText() { return GenerationTimeText(SystemUnitStamps().GenerationTime()); }

void RenderUnit(const UnitPlan& plan, const UnitStamps& stamps, UnitSink& sink) {
  if (plan.IsEmpty()) return;
  UnitPartWriter writer(plan, stamps);
  writer.Head();
  const unsigned threads = WorkerThreads(plan.classes.size(), kClassesWorthAThread, kMostRenderThreads);
  if (threads <= 1) {
    RenderBlocksInTurn(plan, writer, sink);
  } else {
    sink.Write(writer.Take());
    RenderBlocksAhead(plan, stamps, threads, sink);
  }
  writer.Tail();
  sink.Write(writer.Take());
}

std::string RenderUnitText(const UnitPlan& plan, const UnitStamps& stamps) {
  StringSink sink;
  RenderUnit(plan, stamps, sink);
  return sink.Take();
}

}  // namespace brastok
