/*
 * Runs javap over class files and turns its verbose text into JavapClass records. RunJavap builds
 * shell commands, runs them in parallel and hands each output to ParseJavapListing, then checks
 * the records against the requested files. The parser goes line by line, and the current section,
 * the open table and the indentation decide what a line means. Members gather in a separate list
 * until their class ends; only then does FinishClass derive their names and the interfaces, which
 * depend on header values and descriptors read earlier.
 */
#include "classfile/javap/JavapListing.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sstream>
#include <stdexcept>

namespace brastok::testing {

namespace {

// compare clamps the length to what text holds, so a text shorter than the prefix is unequal
// rather than an error.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Counts spaces only. A line of nothing but spaces gives its full length and an empty line gives
// 0, so callers test for empty text separately.
size_t Indent(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "flags: (0x0021) ACC_PUBLIC, ACC_SUPER" -> 0x21.
int FlagsValue(const std::string& text) {
  // Returns -1 when no value is found. That has all bits set, so callers must check the sign
  // before testing a flag.
  const size_t open = text.find("(0x");
  if (open == std::string::npos) return -1;
  return static_cast<int>(std::stoul(text.substr(open + 3, 4), nullptr, 16));
}

// "this_class: #8        // java/lang/Object" -> 8 and the name; the listing quotes names such as
// "module-info".
void ReadClassReference(const std::string& text, int& index, std::string& name) {
  // Each part is optional: without a '#' the index keeps its value, and without a "//" the name
  // does.
  const size_t hash = text.find('#');
  if (hash != std::string::npos) index = std::stoi(text.substr(hash + 1));
  const size_t comment = text.find("//");
  if (comment == std::string::npos) return;
  name = Trim(text.substr(comment + 2));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
}

// The number after `key` in "interfaces: 0, fields: 2, methods: 2, attributes: 1".
int CountAfter(const std::string& text, const std::string& key) {
  // std::stoi skips the blank after the key and stops at the comma, so "fields: 2, methods: 2"
  // gives 2 for "fields:". A missing key gives -1.
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
}

// The listing names the interfaces only in the class declaration, in source form and with the generic
// arguments of the Signature attribute when there is one; those are removed before splitting.
std::vector<std::string> InterfacesOfDeclaration(const std::string& declaration, bool isInterface) {
  std::string plain;
  int depth = 0;
  for (const char c : declaration) {
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0) {
      plain += c;
    }
  }
  // A permits clause follows the interfaces, so its names would otherwise be added to the list.
  const size_t permits = plain.find(" permits ");
  if (permits != std::string::npos) plain.resize(permits);
  const std::string key = isInterface ? " extends " : " implements ";
  const size_t at = plain.find(key);
  std::vector<std::string> names;
  if (at == std::string::npos) return names;
  std::istringstream list(plain.substr(at + key.size()));
  for (std::string name; std::getline(list, name, ',');) names.push_back(Trim(name));
  return names;
}

// The name is the last word before the parameter list: "public int size(int, long)" is cut to
// "public int size" and gives "size". The cut comes first because the parameters contain spaces
// too. A constructor is declared under the dotted class name, which is how it is told from other
// methods.
std::string MemberNameOfDeclaration(const std::string& declaration, bool isMethod,
                                    const std::string& dottedClass) {
  if (declaration == "static {}") return "<clinit>";
  std::string head = declaration;
  if (isMethod) head = head.substr(0, head.find('('));
  const size_t space = head.rfind(' ');
  const std::string name = space == std::string::npos ? head : head.substr(space + 1);
  return isMethod && name == dottedClass ? "<init>" : name;
}

// A row "    0      16     0  this   Lfixtures/javap/Box<TT;>;", or false for any other line.
bool ReadLocalRow(const std::string& line, JavapLocal& row) {
  // The word count and the digit checks come before any conversion, so titles and other lines
  // return false with row untouched.
  const std::vector<std::string> words = Words(line);
  if (words.size() != 5 || !IsNumber(words[0]) || !IsNumber(words[1]) || !IsNumber(words[2])) return false;
  row.start = std::stoi(words[0]);
  row.length = std::stoi(words[1]);
  row.slot = std::stoi(words[2]);
  row.name = words[3];
  row.descriptor = words[4];
  return true;
}

void FinishClass(JavapClass& cls, std::vector<JavapMember>& members) {
  const std::string dotted = [&] {
    std::string name = cls.thisName;
    for (char& c : name)
      if (c == '/') c = '.';
    return name;
  }();
  constexpr int kAccInterface = 0x0200;
  // Interfaces list their parents after "extends", classes after "implements", so the flag picks
  // the keyword. The sign test keeps a missing value of -1 from passing as an interface.
  cls.interfaces = InterfacesOfDeclaration(cls.declaration, cls.flags >= 0 && (cls.flags & kAccInterface));
  for (JavapMember& member : members) {
    const bool isMethod = StartsWith(member.descriptor, "(");
    member.name = MemberNameOfDeclaration(member.declaration, isMethod, dotted);
    (isMethod ? cls.methods : cls.fields).push_back(std::move(member));
  }
  // The caller reuses this list for the next class, so the moved-from members must go.
  members.clear();
}

}  // namespace

std::vector<JavapClass> ParseJavapListing(const std::string& listing) {
  enum class Section { kNone, kHeader, kPool, kMembers, kClassAttributes };
  enum class Table { kNone, kLocals, kLocalTypes, kParameters };

  std::vector<JavapClass> classes;
  std::vector<JavapMember> members;  // of the current class, in listing order
  Section section = Section::kNone;
  Table table = Table::kNone;

  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the section switch, so a new class is recognised in any section and closes the
    // one before it.
    if (StartsWith(line, "Classfile ")) {
      if (!classes.empty()) FinishClass(classes.back(), members);
      classes.emplace_back();
      classes.back().path = line.substr(10);
      section = Section::kHeader;
      continue;
    }
    if (classes.empty()) continue;
    JavapClass& cls = classes.back();
    const std::string text = Trim(line);

    switch (section) {
      case Section::kNone:
      case Section::kClassAttributes:
        break;
      case Section::kHeader:
        if (line == "Constant pool:") {
          section = Section::kPool;
        } else if (Indent(line) == 0 && !text.empty() && cls.declaration.empty()) {
          cls.declaration = text;
        } else if (StartsWith(text, "minor version:")) {
          cls.minor = std::stoi(text.substr(14));
        } else if (StartsWith(text, "major version:")) {
          cls.major = std::stoi(text.substr(14));
        } else if (StartsWith(text, "flags:")) {
          cls.flags = FlagsValue(text);
        } else if (StartsWith(text, "this_class:")) {
          ReadClassReference(text, cls.thisIndex, cls.thisName);
        } else if (StartsWith(text, "super_class:")) {
          ReadClassReference(text, cls.superIndex, cls.superName);
        } else if (StartsWith(text, "interfaces:")) {
          cls.interfaceCount = CountAfter(text, "interfaces:");
          cls.fieldCount = CountAfter(text, "fields:");
          cls.methodCount = CountAfter(text, "methods:");
        }
        break;
      case Section::kPool:
        if (line == "{") {
          section = Section::kMembers;
        } else if (StartsWith(text, "#")) {
          // "#12 = Utf8               java/lang/Object"
          const std::vector<std::string> words = Words(text);
          if (words.size() >= 3 && words[1] == "=") cls.poolKinds[std::stoi(words[0].substr(1))] = words[2];
        }
        break;
      case Section::kMembers: {
        if (line == "}") {
          section = Section::kClassAttributes;
          // Reset here so that the next class does not start inside a table.
          table = Table::kNone;
          break;
        }
        if (table == Table::kParameters) {
          // "Name    Flags" above rows of a name and its flags, if any, all indented further.
          const std::vector<std::string> words = Words(text);
          if (Indent(line) >= 6 && !words.empty()) {
            if (!(words.size() == 2 && words[0] == "Name" && words[1] == "Flags"))
              members.back().parameters.push_back(words[0]);
            break;
          }
          // A blank or less indented line ends the table but is still examined below, since it may
          // be the next declaration.
          table = Table::kNone;
        }
        if (table != Table::kNone) {
          JavapLocal row;
          if (StartsWith(text, "Start ") && StartsWith(Words(text).back(), "Signature"))
            break;  // column titles
          if (ReadLocalRow(line, row)) {
            (table == Table::kLocals ? members.back().locals : members.back().localTypes).push_back(row);
            break;
          }
          // The line that ends one table may open another, such as "LocalVariableTypeTable:" after
          // the last local row, so it goes on to the tests below.
          table = Table::kNone;
        }
        const size_t indent = Indent(line);
        if (text.empty()) break;
        if (indent == 2) {  // a member's declaration; everything about it is indented further
          members.emplace_back();
          // Dropping the semicolon turns "static {};" into the "static {}" that
          // MemberNameOfDeclaration compares with.
          members.back().declaration = text.back() == ';' ? text.substr(0, text.size() - 1) : text;
        } else if (members.empty()) {
          // Nothing to attach the line to yet. This also guards the tables: one opens only after a
          // member exists, so members.back() is valid there.
          break;
        } else if (indent == 4 && StartsWith(text, "descriptor: ")) {
          members.back().descriptor = text.substr(12);
        } else if (indent == 4 && StartsWith(text, "flags:")) {
          members.back().flags = FlagsValue(text);
        } else if (indent == 6 && StartsWith(text, "stack=")) {
          members.back().maxStack = CountAfter(text, "stack=");
          members.back().maxLocals = CountAfter(text, "locals=");
        } else if (indent == 6 && text == "LocalVariableTable:") {
          table = Table::kLocals;
        } else if (indent == 6 && text == "LocalVariableTypeTable:") {
          table = Table::kLocalTypes;
        } else if (indent == 4 && text == "MethodParameters:") {
          table = Table::kParameters;
        }
        break;
      }
    }
  }
  // No further "Classfile " line follows the last class, so it is finished here.
  if (!classes.empty()) FinishClass(classes.back(), members);
  return classes;
}

// Within single quotes the shell expands nothing, and only the quote itself needs care: it closes
// the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Returns the command's standard output. Failure to start, death by signal and a non-zero exit
// status all throw, with the command cut to 200 characters because it may carry many file names.
std::string RunCommand(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start: " + command.substr(0, 200));
  std::string output;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // The output is read to its end first; pclose then waits for the command and yields its wait
  // status.
  const int status = ::pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("command failed (status " + std::to_string(status) +
                             "): " + command.substr(0, 200));
  }
  return output;
}

// Returns one record per file, in the order of files, or throws. An empty list starts no command
// and returns an empty result.
std::vector<JavapClass> RunJavap(const std::vector<std::string>& files) {
  // The disassembler's start-up dominates for a few files; for many, two batches use both cores.
  const size_t batches = files.size() > 60 ? 2 : 1;
  // Rounded up so that no third batch arises: 61 files give 31 and 30, where rounding down would
  // leave 30, 30 and 1.
  const size_t perBatch = (files.size() + batches - 1) / batches;
  std::vector<std::future<std::string>> listings;
  for (size_t first = 0; first < files.size(); first += perBatch) {
    // The listing must show names outside ASCII as UTF-8, whatever the locale of the test run. The
    // JVM runs short: its quick compiler and simplest collector halve javap's time here.
    std::string command = ShellQuote(BRASTOK_JAVAP) +
                          " -J-XX:TieredStopAtLevel=1 -J-XX:+UseSerialGC -J-Dfile.encoding=UTF-8 -p -s -v";
    for (size_t k = first; k < files.size() && k < first + perBatch; ++k)
      command += " " + ShellQuote(files[k]);
    // Each command runs on its own thread at once; an exception from RunCommand is kept in the
    // future and rethrown by get().
    listings.push_back(std::async(std::launch::async, RunCommand, command));
  }

  std::vector<JavapClass> classes;
  // Futures are read in the order they were started, not the order they finish, which keeps the
  // classes aligned with files.
  for (std::future<std::string>& listing : listings) {
    for (JavapClass& cls : ParseJavapListing(listing.get())) classes.push_back(std::move(cls));
  }
  // Must precede the loop below, which indexes classes by file position.
  if (classes.size() != files.size()) {
    throw std::runtime_error("javap listed " + std::to_string(classes.size()) + " classes for " +
                             std::to_string(files.size()) + " files");
  }
  for (size_t k = 0; k < files.size(); ++k) {
    namespace fs = std::filesystem;
    // Only the last path component is compared, so a listing that spells the directory differently
    // still matches.
    if (fs::path(classes[k].path).filename() != fs::path(files[k]).filename()) {
      throw std::runtime_error("javap listed " + classes[k].path + " in place of " + files[k]);
    }
  }
  return classes;
}

}  // namespace brastok::testing
