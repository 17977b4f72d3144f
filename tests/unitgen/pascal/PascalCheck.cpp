#include "PascalCheck.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "support/TempDir.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"

namespace brastok::testing {

namespace fs = std::filesystem;

namespace {

// Free Pascal tells identifiers apart by their first 127 characters only, and fails internally on
// generic specializations over names of about 120 characters; Delphi reads 255.
constexpr size_t kLongestIdentifier = 100;
constexpr size_t kShortenedPrefix = 90;
constexpr size_t kExamplesPerKind = 5;
const char* const kBridgeUnit = "Androidapi.JNIBridge";

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Calls `visit(begin, length)` for every run of ASCII identifier characters that does not start
// with a digit.
template <class Visit>
void ForEachIdentifier(const std::string& text, Visit visit) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsIdentChar(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsIdentChar(text[end])) ++end;
    if (!(text[i] >= '0' && text[i] <= '9')) visit(i, end - i);
    i = end;
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string UnitNameOf(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (StartsWith(line, "unit ") && EndsWith(line, ";")) return line.substr(5, line.size() - 6);
  }
  throw std::runtime_error("no unit heading in a generated unit");
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string JNameOfInternal(const std::string& internalName) {
  std::string simple = internalName.substr(internalName.rfind('/') + 1);
  std::replace(simple.begin(), simple.end(), '$', '_');
  return "J" + simple;
}

// The internal names of the classes that the members and super classes of `classes` refer to.
std::unordered_set<std::string> ReferencedClasses(const TestClassList& classes) {
  std::unordered_set<std::string> referenced;
  auto addDescriptor = [&referenced](const std::string& d) {
    for (size_t i = 0; i < d.size();) {
      if (d[i] != 'L') {
        ++i;
        continue;
      }
      const size_t end = d.find(';', i);
      if (end == std::string::npos) break;
      referenced.insert(d.substr(i + 1, end - i - 1));
      i = end + 1;
    }
  };
  for (const TestClass* c : classes) {
    if (c == nullptr) continue;
    referenced.insert(GetSuperClassName(c->ClassFile()));
    const PreparedMembers members = PrepareMembers(c->ClassFile(), c->options);
    for (const auto& f : members.Fields) addDescriptor(f.Descriptor);
    for (const auto& m : members.Methods) addDescriptor(m.Descriptor);
  }
  referenced.erase("");
  return referenced;
}

// What the J-names of referenced classes that the units may miss stand for.
struct ReferencedNames {
  // J-names (and their "Class" forms) of classes that neither an entry of the list nor the RTL
  // declares: classes of other libraries.
  std::unordered_set<std::string> otherPackages;
  // J-names (and "Class" forms) of classes that the RTL declares under another name, with that name.
  std::unordered_map<std::string, std::string> rtlNamedOtherwise;
};

ReferencedNames SortReferencedNames(const TestClassList& classes, const RtlStandIns& rtl) {
  std::unordered_set<std::string> declared;
  for (const TestClass* c : classes) {
    if (c != nullptr) declared.insert(GetThisClassName(c->ClassFile()));
  }
  ReferencedNames names;
  for (const std::string& r : ReferencedClasses(classes)) {
    if (declared.count(r) > 0) continue;
    const std::string jName = JNameOfInternal(r);
    const std::string rtlName = rtl.PascalNameOf(r);
    if (rtlName.empty()) {
      names.otherPackages.insert(jName);
      names.otherPackages.insert(jName + "Class");
    } else if (Upper(rtlName) != Upper(jName)) {
      names.rtlNamedOtherwise.emplace(jName, rtlName);
      names.rtlNamedOtherwise.emplace(jName + "Class", rtlName + "Class");
    }
  }
  return names;
}

std::string FpcCommand(const std::string& mainFile, const std::string& standIns, const std::string& units,
                       const std::string& output) {
  // -s: no assembling or linking, the check is about what the compiler reads; -Se: go on past the
  // first errors so that one compile lists them all. The compiler leaves the assembling script and a
  // linker file in the folder it runs in: the output folder, not the test's own.
  // -dANDROID: the units are for Android, where Delphi defines ANDROID ({$IFDEF ANDROID} blocks count).
  return "cd " + ShellQuoted(output) + " && fpc -Mdelphi -dANDROID -vq -Se100000 -s -FU" +
         ShellQuoted(output) + " -Fu" + ShellQuoted(standIns) + " -Fu" + ShellQuoted(units) + " " +
         ShellQuoted(mainFile) + " 2>&1";
}

struct FpcMessage {
  std::string file;
  int line = 0;
  int code = 0;
  std::string text;
  std::string raw;
};

std::vector<FpcMessage> ParseMessages(const std::string& output, std::vector<std::string>& unpositioned) {
  static const std::regex positioned(R"(^(.*)\((\d+),(\d+)\) (Error|Fatal): \((\d+)\) (.*)$)");
  static const std::regex loose(R"(^(Error|Fatal): (.*)$)");
  std::vector<FpcMessage> messages;
  std::istringstream in(output);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, positioned)) {
      messages.push_back(
          {fs::path(m[1].str()).filename().string(), std::stoi(m[2]), std::stoi(m[5]), m[6], line});
    } else if (std::regex_match(line, m, loose)) {
      unpositioned.push_back(line);
    }
  }
  return messages;
}

std::string QuotedName(const std::string& message) {
  const size_t open = message.find('"');
  const size_t close = message.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return {};
  return message.substr(open + 1, close - open - 1);
}

// Makes a line with listed errors harmless for a further compile: a member line is blanked, and a
// heading whose ancestor is missing gets the default base that its comment names.
bool TakeOut(std::string& line) {
  if (StartsWith(line, "    ")) {
    line.clear();
    return true;
  }
  const size_t open = line.find(" = interface(");
  const size_t orBase = line.find(" // or ");
  if (!StartsWith(line, "  J") || open == std::string::npos || orBase == std::string::npos) return false;
  const size_t baseStart = orBase + 7;
  const std::string base = line.substr(baseStart, line.find(' ', baseStart) - baseStart);
  line = line.substr(0, open) + " = interface(" + base + ")";
  return true;
}

struct PreparedUnit {
  std::string name;
  std::vector<std::string> lines;
};

}  // namespace

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[8192];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuoted(const std::string& text) {
  if (text.find('\'') != std::string::npos) throw std::runtime_error("path with a quote: " + text);
  return "'" + text + "'";
}

std::vector<RtlClass> ReadRtlInventory(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the RTL inventory " + path);
  std::vector<RtlClass> classes;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || StartsWith(line, "java_class\t")) continue;
    const size_t firstTab = line.find('\t');
    const size_t secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
    RtlClass c;
    if (secondTab != std::string::npos && line.find('\t', secondTab + 1) == std::string::npos) {
      c = {line.substr(0, firstTab), line.substr(firstTab + 1, secondTab - firstTab - 1),
           line.substr(secondTab + 1)};
    }
    if (c.javaClass.empty() || c.pascalName.empty() || c.unit.empty()) {
      throw std::runtime_error(path + ":" + std::to_string(lineNumber) +
                               ": not a line of java_class, pascal_name and unit: " + line);
    }
    classes.push_back(std::move(c));
  }
  if (classes.empty()) throw std::runtime_error("the RTL inventory " + path + " lists no class");
  return classes;
}

const RtlStandIns& RtlStandIns::Delphi11() {
  static const RtlStandIns standIns(BRASTOK_RTL_INVENTORY_11, BRASTOK_RTL_STANDINS_11);
  return standIns;
}

const RtlStandIns& RtlStandIns::Delphi10_1() {
  static const RtlStandIns standIns(BRASTOK_RTL_INVENTORY_10_1, BRASTOK_RTL_STANDINS_10_1);
  return standIns;
}

RtlStandIns::RtlStandIns(const std::string& inventoryPath, const std::string& compiledDir)
    : inventoryPath_(inventoryPath), compiledDir_(compiledDir), classes_(ReadRtlInventory(inventoryPath)) {
  // The build compiles the stand-ins (MakeRtlStandIns.cmake); without them every check would fail on
  // units it cannot find, which says less than this.
  if (!fs::is_regular_file(fs::path(compiledDir_) / "Androidapi.JNIBridge.ppu")) {
    throw std::runtime_error("the RTL stand-ins of " + inventoryPath_ + " are not compiled in " +
                             compiledDir_ + " (the build makes them with fpc, of the fp-compiler package)");
  }
  auto known = std::make_shared<KnownDeclarations>();
  unitNames_.insert(Upper(kBridgeUnit));
  names_ = {"JOBJECT", "JOBJECTCLASS"};
  for (size_t i = 0; i < classes_.size(); ++i) {
    const RtlClass& c = classes_[i];
    byJavaClass_.emplace(c.javaClass, i);
    names_.insert(Upper(c.pascalName));
    names_.insert(Upper(c.pascalName + "Class"));
    unitNames_.insert(Upper(c.unit));
    known->Add({c.javaClass, c.pascalName, c.unit});
  }
  known_ = std::move(known);
}

std::string RtlStandIns::PascalNameOf(const std::string& internalName) const {
  const auto found = byJavaClass_.find(internalName);
  return found == byJavaClass_.end() ? std::string() : classes_[found->second].pascalName;
}

std::vector<std::string> UsesEntries(const std::string& unitText) {
  std::vector<std::string> entries;
  const size_t begin = unitText.find("\r\nuses\r\n");
  if (begin == std::string::npos) return entries;
  const size_t end = unitText.find(';', begin);
  std::string entry;
  for (size_t i = begin + 8; i <= end && i < unitText.size(); ++i) {
    const char ch = unitText[i];
    if (ch == ',' || ch == ';') {
      entries.push_back(entry);
      entry.clear();
    } else if (ch != ' ' && ch != '\r' && ch != '\n') {
      entry += ch;
    }
  }
  return entries;
}

std::vector<std::string> DeclaredJavaClasses(const std::string& unitText) {
  std::vector<std::string> classes;
  const std::string lead = "\r\n  [JavaSignature('";
  for (size_t at = unitText.find(lead); at != std::string::npos; at = unitText.find(lead, at + 1)) {
    const size_t begin = at + lead.size();
    classes.push_back(unitText.substr(begin, unitText.find('\'', begin) - begin));
  }
  return classes;
}

int PascalCheckReport::ErrorsOutside(const std::set<std::string>& allowedKinds) const {
  int count = static_cast<int>(unexpected.size());
  for (const auto& [kind, n] : listed) {
    if (allowedKinds.count(kind) == 0) count += n;
  }
  return count;
}

std::string PascalCheckReport::Summary() const {
  std::ostringstream out;
  out << "compiler errors: " << errors << " (syntax errors: " << syntaxErrors
      << ", duplicate identifiers: " << duplicateIdentifiers << ")"
      << "; lines with listed errors taken out for a further compile: " << linesTakenOut
      << "; the rest then compiled: " << (wholeTextCompiled ? "yes" : "no") << "\n";
  for (const auto& [kind, count] : listed) {
    out << "  listed, " << kind << ": " << count << "\n";
    for (const std::string& e : examples.at(kind)) out << "      e.g. " << e << "\n";
  }
  out << "  unexpected: " << unexpected.size() << "\n";
  for (size_t i = 0; i < unexpected.size() && i < 40; ++i) out << "    " << unexpected[i] << "\n";
  return out.str();
}

PascalCheckReport CheckWithFreePascal(const std::vector<std::string>& unitTexts, const TestClassList& classes,
                                      const RtlStandIns& rtl) {
  PascalCheckReport report;
  auto list = [&report](const std::string& kind, const std::string& example) {
    ++report.listed[kind];
    auto& examples = report.examples[kind];
    if (examples.size() < kExamplesPerKind) examples.push_back(example);
  };

  std::vector<PreparedUnit> units;
  std::unordered_set<std::string> unitNames;  // upper-cased
  for (const std::string& text : unitTexts) {
    PreparedUnit unit;
    unit.lines = SplitLines(text);
    unit.name = UnitNameOf(unit.lines);
    unitNames.insert(Upper(unit.name));
    units.push_back(std::move(unit));
  }

  // The attribute lines, and the uses entries that no unit of this check provides.
  std::vector<std::string> removedEntries;
  for (PreparedUnit& unit : units) {
    std::vector<std::string>& lines = unit.lines;
    for (std::string& line : lines) {
      if (StartsWith(line, "  [JavaSignature('") && EndsWith(line, "')]")) line.clear();
    }
    const auto uses = std::find(lines.begin(), lines.end(), "uses");
    if (uses == lines.end()) throw std::runtime_error("no uses clause in " + unit.name);
    size_t first = static_cast<size_t>(uses - lines.begin()) + 1;
    size_t last = first;
    while (last < lines.size() && !EndsWith(lines[last], ";")) ++last;
    std::vector<std::string> kept;
    for (size_t i = first; i <= last && i < lines.size(); ++i) {
      std::string entry = lines[i];
      entry.erase(0, entry.find_first_not_of(' '));
      while (!entry.empty() && (entry.back() == ' ' || entry.back() == ',' || entry.back() == ';')) {
        entry.pop_back();
      }
      const std::string upper = Upper(entry);
      if (rtl.ProvidesUnit(upper) || unitNames.count(upper) > 0) {
        kept.push_back(entry);
      } else {
        removedEntries.push_back(entry);
      }
      lines[i].clear();
    }
    for (size_t k = 0; k < kept.size(); ++k) {
      lines[first + k] = "  " + kept[k] + (k + 1 < kept.size() ? "," : ";");
    }
  }

  // Identifiers too long for this compiler.
  std::map<std::string, std::string> shortened;
  for (const PreparedUnit& unit : units) {
    for (const std::string& line : unit.lines) {
      ForEachIdentifier(line, [&](size_t begin, size_t length) {
        if (length > kLongestIdentifier) shortened.emplace(line.substr(begin, length), std::string());
      });
    }
  }
  size_t ordinal = 0;
  for (auto& [longName, shortName] : shortened) {
    shortName = longName.substr(0, kShortenedPrefix) + "_L" + std::to_string(ordinal++);
    list(kLongIdentifier, longName);
  }

  std::unordered_set<std::string> declared;  // upper-cased J-names the units declare
  std::set<std::string> used;                // J-names the units mention
  for (PreparedUnit& unit : units) {
    for (std::string& line : unit.lines) {
      std::string rewritten;
      size_t copied = 0;
      ForEachIdentifier(line, [&](size_t begin, size_t length) {
        std::string token = line.substr(begin, length);
        const auto found = shortened.find(token);
        if (found != shortened.end()) {
          rewritten.append(line, copied, begin - copied);
          rewritten += found->second;
          copied = begin + length;
          token = found->second;
        }
        if (token[0] == 'J') used.insert(token);
      });
      if (copied > 0) line = rewritten + line.substr(copied);
      if (StartsWith(line, "  J")) {
        const size_t end = line.find(" = interface");
        if (end != std::string::npos) declared.insert(Upper(line.substr(2, end - 2)));
      }
    }
  }

  // The stand-in names that the units use and do not declare themselves, for the log.
  for (const std::string& name : used) {
    const std::string upper = Upper(name);
    if (declared.count(upper) == 0 && rtl.DeclaresName(upper) && name != "JObject" &&
        name != "JObjectClass") {
      report.standInTypes.push_back(name);
    }
  }

  TempDir dir("brastok-pascal");
  const std::string& standIns = rtl.CompiledDir();
  const std::string unitDir = dir / "units";
  const std::string output = dir / "out";
  for (const std::string& d : {unitDir, output}) fs::create_directories(d);

  std::unordered_map<std::string, PreparedUnit*> byFile;
  std::string program = "program BrastokUnitCheck;\r\n\r\nuses\r\n";
  for (size_t i = 0; i < units.size(); ++i) {
    byFile[units[i].name + ".pas"] = &units[i];
    program += "  " + units[i].name + (i + 1 < units.size() ? ",\r\n" : ";\r\n");
  }
  program += "\r\nbegin\r\nend.\r\n";
  WriteFile(dir / "BrastokUnitCheck.pas", program);

  // Each removed uses entry on its own, so that a fatal error in one does not hide the others.
  struct Probe {
    std::string kind;  // empty when the compiler said something else
    std::string output;
  };
  // By the stand-ins' folder and the entry.
  static std::map<std::pair<std::string, std::string>, Probe> probed;
  for (const std::string& entry : removedEntries) {
    auto found = probed.find({standIns, entry});
    if (found == probed.end()) {
      WriteFile(dir / "UsesProbe.pas",
                "unit UsesProbe;\r\ninterface\r\nuses\r\n  " + entry + ";\r\nimplementation\r\nend.\r\n");
      Probe probe;
      RunCommand(FpcCommand(dir / "UsesProbe.pas", standIns, unitDir, output), probe.output);
      // Not found as a whole is listed; anything else (a reserved word between its dots, which the
      // writer escapes) is the writer's fault.
      if (probe.output.find("(10022) Can't find unit " + entry + " used by") != std::string::npos) {
        probe.kind = kUnitNotFound;
      }
      found = probed.emplace(std::make_pair(standIns, entry), std::move(probe)).first;
    }
    if (found->second.kind.empty()) {
      report.unexpected.push_back("uses entry " + entry + ": " + found->second.output);
      if (found->second.output.find("(2003) Syntax error") != std::string::npos) ++report.syntaxErrors;
    } else {
      list(found->second.kind, entry);
    }
  }

  auto sourceLine = [&byFile](const FpcMessage& m) -> const std::string* {
    const auto unit = byFile.find(m.file);
    if (unit == byFile.end() || m.line < 1 || static_cast<size_t>(m.line) > unit->second->lines.size()) {
      return nullptr;
    }
    return &unit->second->lines[static_cast<size_t>(m.line) - 1];
  };
  auto describe = [&sourceLine](const FpcMessage& m) {
    const std::string* line = sourceLine(m);
    return m.raw + (line != nullptr ? "  |" + *line : std::string());
  };
  const ReferencedNames referencedNames = SortReferencedNames(classes, rtl);

  // One compile: its errors go into the report; returns the lines that hold only listed errors.
  auto compileOnce = [&](int& status) {
    for (const PreparedUnit& unit : units) {
      WriteFile(unitDir + "/" + unit.name + ".pas", "\xEF\xBB\xBF" + JoinLines(unit.lines));
    }
    std::string compilerOutput;
    status = RunCommand(FpcCommand(dir / "BrastokUnitCheck.pas", standIns, unitDir, output), compilerOutput);
    report.compilerOutput += compilerOutput;
    std::vector<std::string> unpositioned;
    const std::vector<FpcMessage> messages = ParseMessages(compilerOutput, unpositioned);
    const size_t unexpectedBefore = report.unexpected.size();

    // Lines where a type is missing; errors that follow from it on the same line (its generic
    // argument, the ancestor it names, overloads it makes look alike) are not new.
    std::set<std::pair<std::string, int>> listedLines;
    std::vector<const FpcMessage*> rest;
    for (const FpcMessage& m : messages) {
      if (m.code == 10026 || m.code == 1018) continue;  // "there were n errors", "compilation aborted"
      ++report.errors;
      const std::string name =
          m.code == 5000 && byFile.count(m.file) > 0 ? QuotedName(m.text) : std::string();
      const char* kind = nullptr;
      std::string example = describe(m);
      const auto namedOtherwise = referencedNames.rtlNamedOtherwise.find(name);
      if (!name.empty() && referencedNames.otherPackages.count(name) > 0) {
        kind = kUndeclaredType;
      } else if (namedOtherwise != referencedNames.rtlNamedOtherwise.end()) {
        kind = kRtlClassNamedOtherwise;
        example += "  (the RTL: " + namedOtherwise->second + ")";
      } else if (!name.empty() && name[0] == 'J' && declared.count(Upper("JI" + name.substr(1))) > 0) {
        // With the JI option a Java interface is declared as "JI" + name, while member signatures
        // keep naming it "J" + name.
        kind = kJiPrefixedType;
      }
      if (kind != nullptr) {
        list(kind, example);
        listedLines.insert({m.file, m.line});
      } else {
        rest.push_back(&m);
      }
    }
    const std::set<std::pair<std::string, int>> undeclaredTypeLines = listedLines;
    for (const FpcMessage* m : rest) {
      const bool followOnCode = m->code == 4003 || m->code == 4009 || m->code == 3030 ||
                                (m->code == 3120 && m->text.find("<erroneous type>") != std::string::npos);
      if (followOnCode && undeclaredTypeLines.count({m->file, m->line}) > 0) {
        list(kUndeclaredTypeFollowOn, describe(*m));
        continue;
      }
      if (m->code >= 2000 && m->code < 3000) ++report.syntaxErrors;  // the scanner's messages
      // A name declared twice, an overload that reads like another, or names alike but for case that
      // are not marked as overloads.
      if (m->code == 5002 || m->code == 3120 || m->code == 3006) ++report.duplicateIdentifiers;
      report.unexpected.push_back(describe(*m));
    }
    for (const std::string& line : unpositioned) {
      if (line.find("(1018) Compilation aborted") != std::string::npos ||
          line.find("returned an error exitcode") != std::string::npos) {
        continue;
      }
      report.unexpected.push_back(line);
    }
    if (status != 0 && messages.empty() && report.unexpected.size() == unexpectedBefore) {
      report.unexpected.push_back("the compiler failed without an error message: " + compilerOutput);
    }
    return listedLines;
  };

  // The compiler stops after the interface part of a unit with errors. So the lines with listed
  // errors are taken out (a member line) or given the default base (a heading), and the units are
  // compiled again, until they compile or something unexpected shows: then the rest of the text,
  // the implementation part included, has been read too.
  constexpr int kMaxCompiles = 4;
  for (int compile = 1;; ++compile) {
    int status = 0;
    const std::set<std::pair<std::string, int>> listedLines = compileOnce(status);
    if (status == 0) {
      report.wholeTextCompiled = report.unexpected.empty();
      break;
    }
    if (!report.unexpected.empty() || listedLines.empty() || compile == kMaxCompiles) break;
    bool allTakenOut = true;
    for (const auto& [file, line] : listedLines) {
      allTakenOut = TakeOut(byFile.at(file)->lines[static_cast<size_t>(line) - 1]) && allTakenOut;
    }
    if (!allTakenOut) break;
    report.linesTakenOut += static_cast<int>(listedLines.size());
  }
  return report;
}

}  // namespace brastok::testing
