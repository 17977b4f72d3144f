// Which members a class's interfaces declare, and which they leave out because Pascal would take
// them for an earlier declaration.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "unitgen/UnitPlan.h"

namespace brastok {

namespace {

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

// The identifiers declared so far in one interface, upper-cased. Nothing is renamed, because the
// bridge finds a Java member by the name it is declared with.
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

class MemberDeclarer {
 public:
  MemberDeclarer(const UnitPlan& plan, const PlannedClass& c, PascalTypeCache& types)
      : plan_(plan), c_(c), members_(c.prepared->members), options_(c.options), types_(types) {}

  void Declare(ClassDeclarations& d) {
    for (auto* section : {&d.staticAccessors, &d.staticMethods, &d.staticProperties, &d.accessors, &d.methods,
                          &d.properties})
      section->clear();
    declared_.Clear();
    for (size_t i = 0; i < members_.Fields.size(); ++i) {
      if (!IsStaticField(i)) continue;
      if (LeftOutField(d.staticAccessors, i)) continue;
      Accessor(d.staticAccessors, MemberDeclaration::Kind::kGetter, i, "_Get");
    }
    for (size_t i = 0; i < members_.Methods.size(); ++i) {
      const PreparedMethod& m = members_.Methods[i];
      if (m.Name_Pascal.empty()) continue;
      if (IsConstructor(m)) {
        if (IsItemVisible(m.accessFlags, options_))
          Method(d.staticMethods, MemberDeclaration::Kind::kConstructor, i, "init", {});
      } else if (IsStaticItemVisible(m.accessFlags, options_)) {
        Method(d.staticMethods, MemberDeclaration::Kind::kMethod, i, m.Name_Pascal, types_.ResultType(m.Descriptor));
      }
    }
    for (size_t i = 0; i < members_.Fields.size(); ++i) {
      if (IsStaticField(i) && members_.Fields[i].LeftOut.empty()) Property(d.staticProperties, i);
    }

    declared_.Clear();
    for (size_t i = 0; i < members_.Fields.size(); ++i) {
      if (!IsInstanceField(i)) continue;
      if (LeftOutField(d.accessors, i)) continue;
      Accessor(d.accessors, MemberDeclaration::Kind::kGetter, i, "_Get");
      Accessor(d.accessors, MemberDeclaration::Kind::kSetter, i, "_Set");
    }
    InstanceMethods(d.methods, members_, options_);
    const std::vector<const PlannedClass*> repeated = InterfacesToRepeat();
    for (const PlannedClass* other : repeated) InstanceMethods(d.methods, other->prepared->members, other->options);
    MarkOverloads(d, !repeated.empty());
    for (size_t i = 0; i < members_.Fields.size(); ++i) {
      if (IsInstanceField(i) && members_.Fields[i].LeftOut.empty()) Property(d.properties, i);
    }
  }

 private:
  // A method is marked overload where the class's methods overload one another; where methods of
  // other interfaces are repeated, also where a name comes twice among the instance methods.
  static void MarkOverloads(ClassDeclarations& d, bool repeats) {
    for (auto* section : {&d.staticMethods, &d.methods}) {
      for (MemberDeclaration& m : *section) m.overload = m.leftOut.empty() && m.of->Methods[m.member].IsOverload;
    }
    if (!repeats) return;
    std::unordered_map<std::string, int> counts;
    for (const MemberDeclaration& m : d.methods) {
      if (m.leftOut.empty()) ++counts[UpperAscii(m.of->Methods[m.member].Name_Pascal)];
    }
    for (MemberDeclaration& m : d.methods) {
      if (m.leftOut.empty() && counts[UpperAscii(m.of->Methods[m.member].Name_Pascal)] > 1) m.overload = true;
    }
  }

  void InstanceMethods(std::vector<MemberDeclaration>& section, const PreparedMembers& of,
                       const ConversionOptions& options) {
    for (size_t i = 0; i < of.Methods.size(); ++i) {
      const PreparedMethod& m = of.Methods[i];
      if (m.Name_Pascal.empty() || IsConstructor(m) || !IsInstanceItemVisible(m.accessFlags, options)) continue;
      Method(section, MemberDeclaration::Kind::kMethod, i, m.Name_Pascal, types_.ResultType(m.Descriptor), &of);
    }
  }

  // The super-interfaces of an interface that derives from one of them whose methods it repeats:
  // those of the unit reached from its other super-interfaces (and theirs), not from the one it
  // derives from, in the order they are met.
  std::vector<const PlannedClass*> InterfacesToRepeat() const {
    std::vector<const PlannedClass*> repeated;
    if (!c_.isInterface || c_.superClass == c_.prepared->superClass) return repeated;
    std::unordered_set<std::string> reached;  // through the parent: the bridge walks those itself
    std::vector<std::string> pending = {c_.superClass};
    while (!pending.empty()) {
      const std::string name = std::move(pending.back());
      pending.pop_back();
      if (!reached.insert(name).second) continue;
      if (const PlannedClass* p = plan_.FindClass(name)) {
        pending.insert(pending.end(), p->prepared->interfaces.begin(), p->prepared->interfaces.end());
      }
    }
    reached.insert(c_.javaName);
    std::vector<std::string> queue(c_.prepared->interfaces.begin(), c_.prepared->interfaces.end());
    for (size_t k = 0; k < queue.size(); ++k) {
      if (!reached.insert(queue[k]).second) continue;
      const PlannedClass* other = plan_.FindClass(queue[k]);
      if (other == nullptr) continue;
      repeated.push_back(other);
      queue.insert(queue.end(), other->prepared->interfaces.begin(), other->prepared->interfaces.end());
    }
    return repeated;
  }

  bool IsStaticField(size_t i) const {
    const PreparedField& f = members_.Fields[i];
    return !f.Name.empty() && IsStaticItemVisible(f.accessFlags, options_);
  }
  bool IsInstanceField(size_t i) const {
    const PreparedField& f = members_.Fields[i];
    return !f.Name.empty() && IsInstanceItemVisible(f.accessFlags, options_);
  }
  // The Pascal type of a field; "Pointer" when the descriptor gives none.
  std::string_view FieldType(size_t i) { return TypeOrPointer(types_.ResultType(members_.Fields[i].Descriptor)); }

  // A declaration that takes `identifier`, or the comment that stands for it when an earlier one has it.
  void FieldDeclaration(std::vector<MemberDeclaration>& section, MemberDeclaration::Kind kind, size_t i,
                        const std::string& identifier, DeclaredIdentifiers::Kind identifierKind) {
    MemberDeclaration& declaration = section.emplace_back();
    declaration.kind = kind;
    declaration.member = i;
    if (const DeclaredIdentifiers::Declaration* taken = declared_.TakeForField(identifier, identifierKind)) {
      declaration.leftOut = LeftOutComment(identifier, identifierKind, *taken);
      return;
    }
    declaration.type = FieldType(i);
  }
  // A field the bridge could never bind: its comment stands where its first accessor would, and
  // it takes no name.
  bool LeftOutField(std::vector<MemberDeclaration>& section, size_t i) {
    const PreparedField& f = members_.Fields[i];
    if (f.LeftOut.empty()) return false;
    MemberDeclaration& declaration = section.emplace_back();
    declaration.kind = MemberDeclaration::Kind::kGetter;
    declaration.member = i;
    declaration.leftOut = f.LeftOut;
    return true;
  }
  void Accessor(std::vector<MemberDeclaration>& section, MemberDeclaration::Kind kind, size_t i, const char* prefix) {
    FieldDeclaration(section, kind, i, prefix + members_.Fields[i].Name, DeclaredIdentifiers::Kind::kAccessor);
  }
  void Property(std::vector<MemberDeclaration>& section, size_t i) {
    FieldDeclaration(section, MemberDeclaration::Kind::kProperty, i, members_.Fields[i].Name,
                     DeclaredIdentifiers::Kind::kProperty);
  }
  // A method (or constructor) written as `name` with the result type `result`, unless the interface
  // already declares what Pascal would take for it.
  void Method(std::vector<MemberDeclaration>& section, MemberDeclaration::Kind kind, size_t i, std::string_view name,
              std::string_view result, const PreparedMembers* of = nullptr) {
    if (of == nullptr) of = &members_;
    MemberDeclaration& declaration = section.emplace_back();
    declaration.kind = kind;
    declaration.member = i;
    declaration.of = of;
    if (!of->Methods[i].LeftOut.empty()) {  // one the bridge could never bind: it takes no name
      declaration.leftOut = of->Methods[i].LeftOut;
      return;
    }
    AppendParameterList(of->Methods[i], types_, declaration.parameters);
    const std::string_view identifier = DeclaredIdentifier(name);
    if (const DeclaredIdentifiers::Declaration* taken = declared_.TakeForMethod(identifier, declaration.parameters)) {
      declaration.leftOut = LeftOutComment(identifier, DeclaredIdentifiers::Kind::kMethod, *taken);
      declaration.parameters.clear();
      return;
    }
    declaration.type = result;
  }

  const UnitPlan& plan_;
  const PlannedClass& c_;
  const PreparedMembers& members_;
  const ConversionOptions& options_;
  PascalTypeCache& types_;
  DeclaredIdentifiers declared_;
};

}  // namespace

void DeclareMembers(const UnitPlan& plan, const PlannedClass& c, PascalTypeCache& types,
                    ClassDeclarations& declarations) {
  MemberDeclarer(plan, c, types).Declare(declarations);
}

}  // namespace brastok
