#include "unitgen/binding/BindingCheck.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/Text.h"
#include "classfile/ClassModel.h"
#include "classfile/ClassReadScratch.h"
#include "classfile/ClassReading.h"
#include "translate/ConstantPool.h"

namespace brastok::testing {

namespace {

// ---- Reading a unit's text -------------------------------------------------------------------

[[noreturn]] void Refuse(size_t line, const std::string& what, std::string_view text) {
  throw std::runtime_error("unit line " + std::to_string(line) + ": " + what + ": " + std::string(text));
}

// Identifiers of a unit may hold letters outside ASCII (a Java name's), "&" (an escaped reserved
// word) and "." (a name qualified by its unit).
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
         c == '_' || c == '&' || c == '.';
}

void SkipBlanks(std::string_view& rest) { rest = Trim(rest); }

std::string_view TakeName(std::string_view& rest) {
  SkipBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && IsNameChar(rest[end])) ++end;
  const std::string_view name = rest.substr(0, end);
  rest.remove_prefix(end);
  return name;
}

bool TakeChar(std::string_view& rest, char c) {
  SkipBlanks(rest);
  if (rest.empty() || rest[0] != c) return false;
  rest.remove_prefix(1);
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// Whether `text` starts with the word `word` (any letter case) followed by no name character.
bool StartsWithWord(std::string_view text, std::string_view word) {
  return StartsWithIgnoringCase(text, word) && (text.size() == word.size() || !IsNameChar(text[word.size()]));
}

std::string_view WithoutLineComment(std::string_view text) {
  const size_t comment = text.find("//");
  return Trim(comment == std::string_view::npos ? text : text.substr(0, comment));
}

std::string WithoutAmpersands(std::string_view name) { return RemoveAll(name, "&"); }

// "a, b: T" or "const a: T": one type per name.
void ReadParameterGroup(std::string_view group, size_t line, std::vector<std::string>& types) {
  const size_t colon = group.find(':');
  if (colon == std::string_view::npos) Refuse(line, "a parameter without a type", group);
  std::string_view names = Trim(group.substr(0, colon));
  for (std::string_view modifier : {"const", "var", "out", "constref"}) {
    if (StartsWithWord(names, modifier)) names = Trim(names.substr(modifier.size()));
  }
  const std::string type(Trim(group.substr(colon + 1)));
  if (type.empty() || names.empty()) Refuse(line, "a parameter without a name or a type", group);
  for (size_t start = 0;;) {
    const size_t comma = names.find(',', start);
    types.push_back(type);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// "function name(p: T; q: U): R; cdecl; overload;" or "procedure name; cdecl;", without "{class}".
DeclaredMember ReadMemberDeclaration(std::string_view text, size_t line) {
  DeclaredMember member;
  member.text = std::string(text);
  member.line = line;
  std::string_view rest = text;
  const std::string_view keyword = TakeName(rest);
  const bool isFunction = SameTextAscii(keyword, "function");
  if (!isFunction && !SameTextAscii(keyword, "procedure")) Refuse(line, "no method declaration", text);
  const std::string_view name = TakeName(rest);
  if (name.empty()) Refuse(line, "a method without a name", text);
  if (TakeChar(rest, '(')) {
    const size_t close = rest.find(')');
    if (close == std::string_view::npos) Refuse(line, "a parameter list without its \")\"", text);
    std::string_view list = rest.substr(0, close);
    rest.remove_prefix(close + 1);
    for (;;) {
      const size_t semicolon = list.find(';');
      const std::string_view group = Trim(list.substr(0, semicolon));
      if (!group.empty()) ReadParameterGroup(group, line, member.parameterTypes);
      if (semicolon == std::string_view::npos) break;
      list.remove_prefix(semicolon + 1);
    }
  }
  if (isFunction) {
    if (!TakeChar(rest, ':')) Refuse(line, "a function without a result type", text);
    const size_t semicolon = rest.find(';');
    member.resultType = std::string(Trim(rest.substr(0, semicolon)));
    if (member.resultType.empty()) Refuse(line, "a function without a result type", text);
    rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon);
  }
  if (!TakeChar(rest, ';')) Refuse(line, "a declaration without its \";\"", text);

  // The bridge reads _GetX and _SetX as the field X.
  if (isFunction && member.parameterTypes.empty() && StartsWithIgnoringCase(name, "_Get") &&
      name.size() > 4) {
    member.kind = DeclaredMember::Kind::kFieldGetter;
    member.name = WithoutAmpersands(name.substr(4));
  } else if (!isFunction && member.parameterTypes.size() == 1 && StartsWithIgnoringCase(name, "_Set") &&
             name.size() > 4) {
    member.kind = DeclaredMember::Kind::kFieldSetter;
    member.name = WithoutAmpersands(name.substr(4));
  } else {
    member.name = WithoutAmpersands(name);
  }
  return member;
}

// The text between "'" and "'" of [JavaSignature('...')], with "''" read as "'".
std::string ReadJavaSignature(std::string_view text, size_t line) {
  const std::string_view head = "[JavaSignature('";
  const std::string_view tail = "')]";
  if (!StartsWith(text, head) || text.size() < head.size() + tail.size() ||
      text.substr(text.size() - tail.size()) != tail) {
    Refuse(line, "an attribute the check does not know", text);
  }
  const std::string_view quoted = text.substr(head.size(), text.size() - head.size() - tail.size());
  std::string signature;
  for (size_t i = 0; i < quoted.size(); ++i) {
    signature += quoted[i];
    if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
  }
  return signature;
}

class UnitTextReader {
 public:
  explicit UnitTextReader(std::string_view text) : text_(text) {
    if (StartsWith(text_, "\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  DeclaredUnit Read() {
    size_t lineNumber = 0;
    for (size_t start = 0; start < text_.size() && !done_;) {
      const size_t end = text_.find('\n', start);
      std::string_view line =
          text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ReadLine(Trim(line), ++lineNumber);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    if (open_) Refuse(open_->line, "an interface without its end", open_->name);
    return std::move(unit_);
  }

 private:
  void ReadLine(std::string_view t, size_t line) {
    if (t.empty() || StartsWith(t, "{$")) return;  // blank lines, {$IFDEF ANDROID} and {$ENDIF}
    if (open_) return ReadInterfaceLine(t, line);
    if (inUses_) return ReadUses(t);
    if (StartsWith(t, "//")) return;
    if (StartsWithWord(t, "unit")) {
      unit_.name = std::string(WithoutLineComment(t.substr(4)));
      if (!unit_.name.empty() && unit_.name.back() == ';') unit_.name.pop_back();
    } else if (StartsWithWord(t, "uses")) {
      inUses_ = true;
      ReadUses(t.substr(4));
    } else if (SameTextAscii(t, "interface") || SameTextAscii(t, "type")) {
      // the unit's interface section, the type section
    } else if (SameTextAscii(t, "implementation")) {
      done_ = true;
    } else if (StartsWith(t, "[")) {
      if (hasPendingSignature_) Refuse(line, "two attributes in a row", t);
      pendingSignature_ = ReadJavaSignature(t, line);
      hasPendingSignature_ = true;
    } else {
      ReadTypeDeclaration(WithoutLineComment(t), line);
    }
  }

  void ReadUses(std::string_view t) {
    t = WithoutLineComment(t);
    for (;;) {
      const size_t stop = t.find_first_of(",;");
      const std::string_view name = Trim(t.substr(0, stop));
      if (!name.empty()) unit_.uses.emplace_back(name);
      if (stop == std::string_view::npos) return;
      if (t[stop] == ';') {
        inUses_ = false;
        return;
      }
      t.remove_prefix(stop + 1);
    }
  }

  // "JFoo = interface;", "JFoo = interface(JParent)", "TJFoo = class(TJavaGenericImport<A, B>) end;"
  void ReadTypeDeclaration(std::string_view t, size_t line) {
    std::string_view rest = t;
    const std::string_view name = TakeName(rest);
    if (name.empty() || !TakeChar(rest, '=')) Refuse(line, "no type declaration", t);
    SkipBlanks(rest);
    if (StartsWithWord(rest, "interface")) {
      rest.remove_prefix(9);
      if (TakeChar(rest, ';')) {
        if (hasPendingSignature_) Refuse(line, "an attribute before a forward declaration", t);
        return;
      }
      DeclaredInterface declared;
      declared.name = std::string(name);
      declared.line = line;
      declared.hasJavaSignature = hasPendingSignature_;
      declared.javaSignature = std::move(pendingSignature_);
      pendingSignature_.clear();
      hasPendingSignature_ = false;
      if (TakeChar(rest, '(')) {
        declared.parent = std::string(TakeName(rest));
        if (!TakeChar(rest, ')') || declared.parent.empty()) Refuse(line, "an interface's parent", t);
      }
      if (!Trim(rest).empty()) Refuse(line, "text after an interface's heading", t);
      open_ = std::make_unique<DeclaredInterface>(std::move(declared));
      return;
    }
    if (StartsWithWord(rest, "class")) {
      rest.remove_prefix(5);
      DeclaredImport import;
      if (!TakeChar(rest, '(') || !SameTextAscii(TakeName(rest), "TJavaGenericImport") ||
          !TakeChar(rest, '<'))
        Refuse(line, "a class that is no import class", t);
      import.classInterface = std::string(TakeName(rest));
      if (!TakeChar(rest, ',')) Refuse(line, "an import class's interfaces", t);
      import.instanceInterface = std::string(TakeName(rest));
      if (!TakeChar(rest, '>') || !TakeChar(rest, ')')) Refuse(line, "an import class's interfaces", t);
      unit_.imports.push_back(std::move(import));
      return;
    }
    Refuse(line, "a type declaration the check does not know", t);
  }

  void ReadInterfaceLine(std::string_view t, size_t line) {
    if (SameTextAscii(t, "end;")) {
      unit_.interfaces.push_back(std::move(*open_));
      open_.reset();
      return;
    }
    if (StartsWith(t, "['")) return;  // the GUID
    if (StartsWith(t, "//")) {
      ++unit_.leftOutComments;
      return;
    }
    std::string_view declaration = WithoutLineComment(t);
    if (StartsWithIgnoringCase(declaration, "{class}")) {
      declaration = Trim(declaration.substr(7));
    } else if (StartsWith(declaration, "{")) {
      if (declaration.back() != '}') Refuse(line, "a comment without its end", t);
      return;  // "{ methods }" and the other headings
    }
    if (StartsWithWord(declaration, "property")) return;  // reads and writes through _Get/_Set members
    open_->members.push_back(ReadMemberDeclaration(declaration, line));
  }

  std::string_view text_;
  DeclaredUnit unit_;
  std::unique_ptr<DeclaredInterface> open_;
  std::string pendingSignature_;
  bool hasPendingSignature_ = false;
  bool inUses_ = false;
  bool done_ = false;
};

// ---- Resolving type names --------------------------------------------------------------------

// A type name as some unit declares it.
struct TypeEntry {
  const DeclaredInterface* declared = nullptr;  // an interface of a unit of the run, else null
  size_t unitIndex = 0;                         // of the run's unit that declares it
  bool hasJavaSignature = false;
  std::string javaSignature;
};

// The type names of one unit, upper-cased.
using UnitTypes = std::unordered_map<std::string, TypeEntry>;

// What one unit of the run sees: its own names first, then those of its uses clause, the last
// unit first; and the units a qualified name may name.
struct Scope {
  std::vector<const UnitTypes*> searchOrder;
  std::unordered_map<std::string, const UnitTypes*> byUnitName;  // upper-cased
};

const char kBridgeUnit[] = "ANDROIDAPI.JNIBRIDGE";

class RunNames {
 public:
  RunNames(const std::vector<DeclaredUnit>& units, const KnownDeclarations& known) {
    for (const char* name : {"IJAVAINSTANCE", "IJAVACLASS"}) units_[kBridgeUnit][name] = TypeEntry{};
    AddKnownUnits(known);
    AddRunUnits(units);
    scopes_.reserve(units.size());
    unknownUses_.resize(units.size());
    for (size_t u = 0; u < units.size(); ++u) scopes_.push_back(MakeScope(units[u], unknownUses_[u]));
  }

  const Scope& ScopeOf(size_t unitIndex) const { return scopes_[unitIndex]; }
  const std::vector<std::string>& UnknownUses(size_t unitIndex) const { return unknownUses_[unitIndex]; }

  // The declaration a name means in a unit, or null when the unit cannot see one.
  static const TypeEntry* Resolve(std::string_view name, const Scope& scope) {
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
      const auto unit = scope.byUnitName.find(UpperAscii(name.substr(0, dot)));
      if (unit == scope.byUnitName.end()) return nullptr;
      return Find(*unit->second, name.substr(dot + 1));
    }
    for (const UnitTypes* types : scope.searchOrder) {
      if (const TypeEntry* entry = Find(*types, name)) return entry;
    }
    return nullptr;
  }

 private:
  // The known classes: an instance interface with its Java name, and its class interface.
  void AddKnownUnits(const KnownDeclarations& known) {
    for (const KnownClass& k : known.Classes()) {
      UnitTypes& types = units_[UpperAscii(k.unit)];
      TypeEntry instance;
      instance.hasJavaSignature = true;
      instance.javaSignature = k.javaClass;
      types.emplace(UpperAscii(k.pascalName), std::move(instance));
      types.emplace(UpperAscii(k.pascalName + "Class"), TypeEntry{});
    }
  }

  // A unit of the run replaces a known unit of the same name: its text is what the run wrote.
  void AddRunUnits(const std::vector<DeclaredUnit>& units) {
    for (size_t u = 0; u < units.size(); ++u) {
      UnitTypes& types = units_[UpperAscii(units[u].name)];
      types.clear();
      for (const DeclaredInterface& i : units[u].interfaces) {
        TypeEntry entry;
        entry.declared = &i;
        entry.unitIndex = u;
        entry.hasJavaSignature = i.hasJavaSignature;
        entry.javaSignature = i.javaSignature;
        types.emplace(UpperAscii(i.name), std::move(entry));
      }
    }
  }

  // The element pointers stay valid: the maps are filled before any scope is made.
  Scope MakeScope(const DeclaredUnit& unit, std::vector<std::string>& unknownUses) const {
    Scope scope;
    const std::string own = UpperAscii(unit.name);
    scope.searchOrder.push_back(&units_.at(own));
    scope.byUnitName.emplace(own, &units_.at(own));
    for (auto use = unit.uses.rbegin(); use != unit.uses.rend(); ++use) {
      const auto found = units_.find(UpperAscii(*use));
      if (found == units_.end()) {
        unknownUses.push_back(*use);
        continue;
      }
      scope.searchOrder.push_back(&found->second);
      scope.byUnitName.emplace(found->first, &found->second);
    }
    return scope;
  }

  static const TypeEntry* Find(const UnitTypes& types, std::string_view name) {
    const auto found = types.find(UpperAscii(name));
    return found == types.end() ? nullptr : &found->second;
  }

  std::unordered_map<std::string, UnitTypes> units_;
  std::vector<Scope> scopes_;
  std::vector<std::vector<std::string>> unknownUses_;
};

// ---- Deriving signatures ---------------------------------------------------------------------

struct TypeFailure {
  BindingFault fault = BindingFault::kUnknownType;
  std::string type;
};

char OrdinalSignature(const std::string& upperName) {
  static const std::unordered_map<std::string, char> kLetters = {
      {"BOOLEAN", 'Z'},  {"CHAR", 'C'},   {"WIDECHAR", 'C'}, {"ANSICHAR", 'B'}, {"BYTE", 'B'},
      {"SHORTINT", 'B'}, {"INT8", 'B'},   {"UINT8", 'B'},    {"WORD", 'S'},     {"SMALLINT", 'S'},
      {"INT16", 'S'},    {"UINT16", 'S'}, {"INTEGER", 'I'},  {"LONGINT", 'I'},  {"CARDINAL", 'I'},
      {"LONGWORD", 'I'}, {"INT32", 'I'},  {"UINT32", 'I'},   {"INT64", 'J'},    {"UINT64", 'J'},
      {"SINGLE", 'F'},   {"DOUBLE", 'D'}};
  const auto found = kLetters.find(upperName);
  return found == kLetters.end() ? '\0' : found->second;
}

bool IsArrayClass(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string upper = UpperAscii(Trim(dot == std::string_view::npos ? name : name.substr(dot + 1)));
  return upper == "TJAVAARRAY" || upper == "TJAVAOBJECTARRAY" || upper == "TJAVABIARRAY" ||
         upper == "TJAVAOBJECTBIARRAY";
}

// Appends the JNI signature of a Pascal type to `signature`; false, with `failure` filled in, when
// the bridge could not derive it.
bool AppendSignature(std::string_view type, const Scope& scope, std::string& signature,
                     TypeFailure& failure) {
  type = Trim(type);
  const size_t open = type.find('<');
  if (open != std::string_view::npos) {
    // The bridge takes the element type from the text between "<" and the first ">".
    const size_t close = type.find('>');
    const std::string_view element = close == std::string_view::npos || close < open
                                         ? std::string_view()
                                         : type.substr(open + 1, close - open - 1);
    if (!IsArrayClass(type.substr(0, open)) || Trim(element).empty()) {
      failure = {BindingFault::kUnknownType, std::string(type)};
      return false;
    }
    if (element.find('<') != std::string_view::npos) {
      failure = {BindingFault::kNestedGenericType, std::string(type)};
      return false;
    }
    signature += '[';
    return AppendSignature(element, scope, signature, failure);
  }
  if (const char letter = OrdinalSignature(UpperAscii(type))) {
    signature += letter;
    return true;
  }
  const TypeEntry* entry = RunNames::Resolve(type, scope);
  if (entry == nullptr) {
    failure = {BindingFault::kUnknownType, std::string(type)};
    return false;
  }
  if (!entry->hasJavaSignature) {
    failure = {BindingFault::kNoJavaSignature, std::string(type)};
    return false;
  }
  signature += 'L';
  signature += entry->javaSignature;
  signature += ';';
  return true;
}

bool IsWordType(const std::string& type) {
  const std::string upper = UpperAscii(type);
  return upper == "WORD" || upper.find("<WORD>") != std::string::npos;
}

// How the bridge looks a table entry up.
struct EntryLookup {
  enum class What { kMethod, kConstructor, kField };
  What what = What::kMethod;
  bool isStatic = false;
  std::string key;         // "name(desc)" for a method or constructor, "name:desc" for a field
  std::string parameters;  // "(...)" of a constructor, to tell a static "init" method
};

bool DeriveLookup(const DeclaredMember& member, bool classSide, const Scope& scope, EntryLookup& lookup,
                  TypeFailure& failure) {
  lookup = EntryLookup();
  lookup.isStatic = classSide;
  if (member.kind != DeclaredMember::Kind::kMethod) {
    lookup.what = EntryLookup::What::kField;
    lookup.key = member.name + ":";
    const std::string& type =
        member.kind == DeclaredMember::Kind::kFieldGetter ? member.resultType : member.parameterTypes[0];
    return AppendSignature(type, scope, lookup.key, failure);
  }
  std::string parameters = "(";
  for (const std::string& type : member.parameterTypes) {
    if (!AppendSignature(type, scope, parameters, failure)) return false;
  }
  parameters += ')';
  if (classSide && member.name == "init") {
    lookup.what = EntryLookup::What::kConstructor;
    lookup.isStatic = false;
    lookup.key = "<init>" + parameters + "V";
    lookup.parameters = std::move(parameters);
    return true;
  }
  lookup.key = member.name + parameters;
  if (member.resultType.empty()) {
    lookup.key += 'V';
    return true;
  }
  return AppendSignature(member.resultType, scope, lookup.key, failure);
}

// ---- Looking members up in Java --------------------------------------------------------------

enum class Found { kYes, kNo, kOutside };

using JavaClass = JavaClassSet::JavaClass;

Found FindMethod(const JavaClassSet& classes, const std::string& className, const EntryLookup& lookup) {
  bool outside = false;
  std::vector<const JavaClass*> chain;
  for (std::string name = className; !name.empty();) {
    const JavaClass* c = classes.Find(name);
    if (c == nullptr) {
      outside = true;
      break;
    }
    const auto found = c->methods.find(lookup.key);
    if (found != c->methods.end()) return found->second == lookup.isStatic ? Found::kYes : Found::kNo;
    chain.push_back(c);
    if (chain.size() > 10000) break;  // a hierarchy that loops
    name = c->superClass;
  }
  if (!lookup.isStatic) {
    // The interfaces of the class and of its super classes, breadth first, each once: an abstract
    // or default method that the class does not declare itself.
    std::vector<const std::string*> queue;
    for (const JavaClass* c : chain) {
      for (const std::string& i : c->interfaces) queue.push_back(&i);
    }
    std::unordered_set<std::string> seen;
    for (size_t next = 0; next < queue.size(); ++next) {
      if (!seen.insert(*queue[next]).second) continue;
      const JavaClass* c = classes.Find(*queue[next]);
      if (c == nullptr) {
        outside = true;
        continue;
      }
      const auto found = c->methods.find(lookup.key);
      if (found != c->methods.end() && !found->second) return Found::kYes;
      for (const std::string& i : c->interfaces) queue.push_back(&i);
    }
  }
  return outside ? Found::kOutside : Found::kNo;
}

Found FindConstructor(const JavaClassSet& classes, const std::string& className, const EntryLookup& lookup) {
  const JavaClass* c = classes.Find(className);
  if (c == nullptr) return Found::kOutside;
  const auto found = c->methods.find(lookup.key);
  return found != c->methods.end() && !found->second ? Found::kYes : Found::kNo;
}

// Field resolution: the class, then its interfaces (each with theirs), then its super class. The
// first field of the name and descriptor decides, static or not.
enum class FieldHit { kNone, kBinds, kWrongKind };

FieldHit FindFieldIn(const JavaClassSet& classes, const std::string& className, const EntryLookup& lookup,
                     std::unordered_set<std::string>& seen, bool& outside) {
  if (!seen.insert(className).second) return FieldHit::kNone;
  const JavaClass* c = classes.Find(className);
  if (c == nullptr) {
    outside = true;
    return FieldHit::kNone;
  }
  const auto found = c->fields.find(lookup.key);
  if (found != c->fields.end())
    return found->second == lookup.isStatic ? FieldHit::kBinds : FieldHit::kWrongKind;
  for (const std::string& i : c->interfaces) {
    const FieldHit hit = FindFieldIn(classes, i, lookup, seen, outside);
    if (hit != FieldHit::kNone) return hit;
  }
  return c->superClass.empty() ? FieldHit::kNone : FindFieldIn(classes, c->superClass, lookup, seen, outside);
}

Found FindField(const JavaClassSet& classes, const std::string& className, const EntryLookup& lookup) {
  std::unordered_set<std::string> seen;
  bool outside = false;
  switch (FindFieldIn(classes, className, lookup, seen, outside)) {
    case FieldHit::kBinds:
      return Found::kYes;
    case FieldHit::kWrongKind:
      return Found::kNo;
    case FieldHit::kNone:
      break;
  }
  return outside ? Found::kOutside : Found::kNo;
}

Found FindEntry(const JavaClassSet& classes, const std::string& className, const EntryLookup& lookup) {
  switch (lookup.what) {
    case EntryLookup::What::kMethod:
      return FindMethod(classes, className, lookup);
    case EntryLookup::What::kConstructor:
      return FindConstructor(classes, className, lookup);
    case EntryLookup::What::kField:
      break;
  }
  return FindField(classes, className, lookup);
}

std::string DescribeLookup(const EntryLookup& lookup, const std::string& className) {
  const char* what = lookup.what == EntryLookup::What::kField ? (lookup.isStatic ? "static field " : "field ")
                     : lookup.what == EntryLookup::What::kConstructor ? "constructor "
                     : lookup.isStatic                                ? "static method "
                                                                      : "method ";
  return what + lookup.key + " in " + className;
}

// ---- Checking the tables of a run --------------------------------------------------------------

// One entry of an interface's table: a member of the interface or of a parent, with the scope its
// types are named in.
struct TableEntry {
  const DeclaredMember* member;
  const DeclaredInterface* declaredIn;
  const Scope* scope;
  bool inherited;
};

void AddSample(std::vector<BindingSample>& samples, size_t limit, BindingSample sample) {
  if (samples.size() < limit) samples.push_back(std::move(sample));
}

class RunCheck {
 public:
  RunCheck(const std::vector<DeclaredUnit>& units, const KnownDeclarations& known,
           const JavaClassSet& classes, size_t samplesPerFault)
      : units_(units), names_(units, known), classes_(classes), samplesPerFault_(samplesPerFault) {}

  std::vector<UnitBindingReport> Run() {
    std::vector<UnitBindingReport> reports;
    reports.reserve(units_.size());
    for (size_t u = 0; u < units_.size(); ++u) reports.push_back(CheckUnit(u));
    return reports;
  }

 private:
  UnitBindingReport CheckUnit(size_t u) {
    const DeclaredUnit& unit = units_[u];
    const Scope& scope = names_.ScopeOf(u);
    UnitBindingReport report;
    report.unit = unit.name;
    report.leftOutComments = unit.leftOutComments;
    report.unknownUses = names_.UnknownUses(u);
    std::unordered_map<std::string, const std::string*> instanceOfClass;  // upper-cased class interface
    for (const DeclaredImport& i : unit.imports)
      instanceOfClass[UpperAscii(i.classInterface)] = &i.instanceInterface;
    for (const DeclaredInterface& table : unit.interfaces) {
      ++report.tables;
      bool classSide = false;
      std::string javaClass;
      if (table.hasJavaSignature) {
        javaClass = table.javaSignature;
      } else if (const auto paired = instanceOfClass.find(UpperAscii(table.name));
                 paired != instanceOfClass.end()) {
        classSide = true;
        const TypeEntry* instance = RunNames::Resolve(*paired->second, scope);
        if (instance != nullptr && instance->hasJavaSignature) javaClass = instance->javaSignature;
      }
      CheckTable(table, scope, classSide, javaClass, report);
    }
    return report;
  }

  // The entries of a table: the interface's members, then those of each parent the run declares.
  std::vector<TableEntry> EntriesOf(const DeclaredInterface& table, const Scope& scope,
                                    UnitBindingReport& report) {
    std::vector<TableEntry> entries;
    std::unordered_set<const DeclaredInterface*> walked;
    const DeclaredInterface* current = &table;
    const Scope* currentScope = &scope;
    while (current != nullptr && walked.insert(current).second) {
      for (const DeclaredMember& m : current->members) {
        entries.push_back({&m, current, currentScope, current != &table});
      }
      if (current->parent.empty()) break;
      const TypeEntry* parent = RunNames::Resolve(current->parent, *currentScope);
      if (parent == nullptr) {
        // The parent's own table reports a parent of its own that cannot be seen.
        if (current == &table)
          report.unresolvedParents.push_back({table.name, table.name, current->parent, ""});
        break;
      }
      current = parent->declared;  // null for an interface of the RTL: its members are not walked
      if (current != nullptr) currentScope = &names_.ScopeOf(parent->unitIndex);
    }
    return entries;
  }

  void CheckTable(const DeclaredInterface& table, const Scope& scope, bool classSide,
                  const std::string& javaClass, UnitBindingReport& report) {
    const std::vector<TableEntry> entries = EntriesOf(table, scope, report);
    for (const TableEntry& e : entries) {
      ++(e.inherited ? report.inheritedChecked : report.membersChecked);
      if (e.inherited) continue;
      bool word = IsWordType(e.member->resultType);
      for (const std::string& p : e.member->parameterTypes) word = word || IsWordType(p);
      if (word) ++report.wordTyped;
    }
    if (entries.empty()) return;
    if (javaClass.empty()) {
      for (const TableEntry& e : entries) Fail(report, BindingFault::kNoJavaClass, table, e, "");
      return;
    }

    std::vector<EntryLookup> lookups(entries.size());
    std::vector<TypeFailure> failures(entries.size());
    std::vector<bool> derived(entries.size());
    const TableEntry* breaking = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
      derived[i] = DeriveLookup(*entries[i].member, classSide, *entries[i].scope, lookups[i], failures[i]);
      if (!derived[i] && breaking == nullptr) {
        breaking = &entries[i];
        report.unbuildableTables.push_back({table.name, entries[i].declaredIn->name, entries[i].member->text,
                                            failures[i].type, entries[i].member->line});
      }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const TableEntry& e = entries[i];
      if (!derived[i]) {
        Fail(report, failures[i].fault, table, e, failures[i].type);
      } else if (breaking != nullptr) {
        Fail(report, BindingFault::kTableNotBuilt, table, e, breaking->member->text);
      } else {
        CheckEntry(report, table, e, lookups[i], javaClass);
      }
    }
  }

  void CheckEntry(UnitBindingReport& report, const DeclaredInterface& table, const TableEntry& e,
                  const EntryLookup& lookup, const std::string& javaClass) {
    switch (FindEntry(classes_, javaClass, lookup)) {
      case Found::kYes:
        ++report.bound;
        return;
      case Found::kOutside:
        ++report.assumed;
        return;
      case Found::kNo:
        break;
    }
    const JavaClass* c = classes_.Find(javaClass);
    // The table's own "init" stands for a constructor or for a static method of that name; an
    // inherited one is a constructor of the parent's class.
    const bool staticInit = !e.inherited && lookup.what == EntryLookup::What::kConstructor && c != nullptr &&
                            c->staticInitParameters.count(lookup.parameters) != 0;
    Fail(report, staticInit ? BindingFault::kStaticInitTakenForConstructor : BindingFault::kNoJavaMember,
         table, e, DescribeLookup(lookup, javaClass));
  }

  void Fail(UnitBindingReport& report, BindingFault fault, const DeclaredInterface& table,
            const TableEntry& e, std::string detail) {
    ++report.notBinding[fault];
    if (e.inherited) ++report.notBindingInherited[fault];
    AddSample((e.inherited ? report.inheritedSamples : report.samples)[fault], samplesPerFault_,
              {table.name, e.declaredIn->name, e.member->text, std::move(detail), e.member->line});
  }

  const std::vector<DeclaredUnit>& units_;
  RunNames names_;
  const JavaClassSet& classes_;
  size_t samplesPerFault_;
};

}  // namespace

DeclaredUnit ReadDeclaredUnit(std::string_view text) { return UnitTextReader(text).Read(); }

KnownDeclarations ReadInventory(std::string_view text) {
  KnownDeclarations known;
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line == "java_class\tpascal_name\tunit") continue;
    const size_t first = line.find('\t');
    const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos) {
      throw std::runtime_error("inventory line " + std::to_string(lineNumber) +
                               ": not three columns java_class, pascal_name, unit: " + std::string(line));
    }
    known.Add({std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)),
               std::string(line.substr(second + 1))});
  }
  return known;
}

void JavaClassSet::AddClassFile(std::string_view bytes, const std::string& sourceName) {
  TClassFile model;
  ClassReadScratch scratch;
  if (!ReadClassFile(bytes, sourceName, model, scratch))
    throw std::runtime_error(sourceName + ": no class file");
  JavaClass c;
  c.superClass = GetSuperClassName(model);
  for (const uint16_t i : model.Interfaces) c.interfaces.push_back(GetClassNameAt(model, i));
  c.isInterface = (model.AccessFlags & ACC_INTERFACE) != 0;
  c.methods.reserve(model.Methods.size());
  for (const TMethod_Info& m : model.Methods) {
    const std::string name = GetUtf8Text(model, m.Name_Index);
    const std::string descriptor = GetUtf8Text(model, m.Descriptor_Index);
    const bool isStatic = (m.Access_Flags & ACC_STATIC) != 0;
    c.methods.emplace(name + descriptor, isStatic);
    if (isStatic && name == "init")
      c.staticInitParameters.insert(descriptor.substr(0, descriptor.find(')') + 1));
  }
  c.fields.reserve(model.Fields.size());
  for (const TField_Info& f : model.Fields) {
    c.fields.emplace(GetUtf8Text(model, f.Name_Index) + ":" + GetUtf8Text(model, f.Descriptor_Index),
                     (f.Access_Flags & ACC_STATIC) != 0);
  }
  classes_.emplace(GetThisClassName(model), std::move(c));
}

const JavaClassSet::JavaClass* JavaClassSet::Find(std::string_view internalName) const {
  const auto found = classes_.find(std::string(internalName));
  return found == classes_.end() ? nullptr : &found->second;
}

const char* DescribeFault(BindingFault fault) {
  switch (fault) {
    case BindingFault::kNoJavaMember:
      return "no Java member of that name and descriptor";
    case BindingFault::kStaticInitTakenForConstructor:
      return "a static method init, which the bridge takes for a constructor";
    case BindingFault::kNestedGenericType:
      return "a nested generic type (cannot be derived)";
    case BindingFault::kNoJavaSignature:
      return "an interface type without JavaSignature (cannot be derived)";
    case BindingFault::kUnknownType:
      return "a type the unit does not see or the bridge has no rule for (cannot be derived)";
    case BindingFault::kTableNotBuilt:
      return "its interface's table cannot be built";
    case BindingFault::kNoJavaClass:
      return "its interface names no Java class";
  }
  return "?";
}

bool IsUnderivableType(BindingFault fault) {
  return fault == BindingFault::kNestedGenericType || fault == BindingFault::kNoJavaSignature ||
         fault == BindingFault::kUnknownType;
}

size_t UnitBindingReport::NotBinding() const {
  size_t total = 0;
  for (const auto& [fault, count] : notBinding) total += count;
  return total;
}

size_t UnitBindingReport::NotBinding(BindingFault fault) const {
  const auto found = notBinding.find(fault);
  return found == notBinding.end() ? 0 : found->second;
}

size_t UnitBindingReport::NotBindingInherited(BindingFault fault) const {
  const auto found = notBindingInherited.find(fault);
  return found == notBindingInherited.end() ? 0 : found->second;
}

size_t UnitBindingReport::OwnNotBinding() const {
  size_t inherited = 0;
  for (const auto& [fault, count] : notBindingInherited) inherited += count;
  return NotBinding() - inherited;
}

size_t UnitBindingReport::UnderivableEntries() const {
  size_t total = 0;
  for (const auto& [fault, count] : notBinding) {
    if (IsUnderivableType(fault)) total += count;
  }
  return total;
}

namespace {

void DescribeSample(std::ostringstream& out, const BindingSample& s) {
  out << "      " << s.table;
  if (s.declaredIn != s.table) out << " (from " << s.declaredIn << ")";
  out << ", line " << s.line << ": " << s.declaration;
  if (!s.detail.empty()) out << "  [" << s.detail << "]";
  out << "\n";
}

void DescribeSamples(std::ostringstream& out, const std::vector<BindingSample>& samples, size_t limit) {
  for (size_t i = 0; i < samples.size() && i < limit; ++i) DescribeSample(out, samples[i]);
}

}  // namespace

std::string UnitBindingReport::Describe(size_t samplesPerFault) const {
  std::ostringstream out;
  out << unit << ": " << tables << " interfaces, " << membersChecked << " members checked (+"
      << inheritedChecked << " inherited table entries): " << bound << " bind, " << assumed
      << " assumed (class outside the check), " << NotBinding() << " do not bind (" << OwnNotBinding()
      << " of the members checked)\n";
  for (const auto& [fault, count] : notBinding) {
    const size_t inherited = NotBindingInherited(fault);
    out << "    " << DescribeFault(fault) << ": " << count << " (" << count - inherited << " own, "
        << inherited << " inherited)\n";
    for (const auto* kept : {&samples, &inheritedSamples}) {
      const auto samplesOfFault = kept->find(fault);
      if (samplesOfFault != kept->end()) DescribeSamples(out, samplesOfFault->second, samplesPerFault);
    }
  }
  out << "  interfaces that cannot be built: " << unbuildableTables.size() << "\n";
  DescribeSamples(out, unbuildableTables, samplesPerFault);
  if (!unresolvedParents.empty()) {
    out << "  interfaces whose parent the unit does not see: " << unresolvedParents.size() << "\n";
    DescribeSamples(out, unresolvedParents, samplesPerFault);
  }
  out << "  members typed Word (they bind; Java's short is signed, SmallInt): " << wordTyped << "\n";
  out << "  members left out by the writer (comment lines): " << leftOutComments << "\n";
  if (!unknownUses.empty()) {
    out << "  units of the uses clause the check does not know:";
    for (const std::string& u : unknownUses) out << " " << u;
    out << "\n";
  }
  return out.str();
}

std::vector<UnitBindingReport> CheckBindings(const std::vector<DeclaredUnit>& units,
                                             const KnownDeclarations& known, const JavaClassSet& classes,
                                             size_t samplesPerFault) {
  return RunCheck(units, known, classes, samplesPerFault).Run();
}

UnitBindingReport AddUp(const std::vector<UnitBindingReport>& reports, const std::string& name,
                        size_t samplesPerFault) {
  UnitBindingReport total;
  total.unit = name;
  std::unordered_set<std::string> unknownUses;
  for (const UnitBindingReport& r : reports) {
    total.tables += r.tables;
    total.membersChecked += r.membersChecked;
    total.inheritedChecked += r.inheritedChecked;
    total.bound += r.bound;
    total.assumed += r.assumed;
    total.wordTyped += r.wordTyped;
    total.leftOutComments += r.leftOutComments;
    for (const auto& [fault, count] : r.notBinding) total.notBinding[fault] += count;
    for (const auto& [fault, count] : r.notBindingInherited) total.notBindingInherited[fault] += count;
    for (const auto& [fault, samples] : r.samples) {
      for (const BindingSample& s : samples) AddSample(total.samples[fault], samplesPerFault, s);
    }
    for (const auto& [fault, samples] : r.inheritedSamples) {
      for (const BindingSample& s : samples) AddSample(total.inheritedSamples[fault], samplesPerFault, s);
    }
    total.unbuildableTables.insert(total.unbuildableTables.end(), r.unbuildableTables.begin(),
                                   r.unbuildableTables.end());
    total.unresolvedParents.insert(total.unresolvedParents.end(), r.unresolvedParents.begin(),
                                   r.unresolvedParents.end());
    for (const std::string& u : r.unknownUses) {
      if (unknownUses.insert(UpperAscii(u)).second) total.unknownUses.push_back(u);
    }
  }
  return total;
}

}  // namespace brastok::testing
