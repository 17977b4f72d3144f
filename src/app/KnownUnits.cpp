#include "app/KnownUnits.h"

#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "app/FileSystem.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

namespace brastok {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";  // units and inventories may start with one

// ---- The Pascal text of a unit, as far as declarations need it -------------------------------

enum class TokenKind { kEnd, kIdentifier, kString, kSymbol, kOther };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t start = 0;       // where it starts in the text
  std::string_view text;  // an identifier; a string literal's content, quotes doubled as written
  char symbol = 0;        // kSymbol: the character
};

bool IsIdentifierStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsIdentifierPart(unsigned char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// The characters that SkipPast stops at: those that may start a comment or a string, and "[".
constexpr std::array<bool, 256> ScanStops() {
  std::array<bool, 256> stops{};
  for (const char c : {'[', '{', '(', '/', '\''}) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}
constexpr std::array<bool, 256> kScanStops = ScanStops();

// Splits Pascal text into the tokens a declaration is made of, passing over blanks and comments:
// "//" to the end of the line, "{ }" ({$...} directives too: a declaration between {$IFDEF} and
// {$ENDIF} counts) and "(* *)", none of which nests. A string literal ends at its closing quote or
// at the end of its line (Pascal strings do not span lines), so that a quote left open cannot hide
// the rest of the file.
class PascalTokens {
 public:
  explicit PascalTokens(std::string_view text) : text_(text) {}

  const Token& Peek() {
    if (!peeked_) {
      next_ = Scan();
      peeked_ = true;
    }
    return next_;
  }
  Token Next() {
    Peek();
    peeked_ = false;
    return next_;
  }
  bool NextIsSymbol(char symbol) {
    const Token& token = Peek();
    return token.kind == TokenKind::kSymbol && token.symbol == symbol;
  }
  bool NextIsWord(std::string_view word) {
    const Token& token = Peek();
    return token.kind == TokenKind::kIdentifier && SameTextAscii(token.text, word);
  }
  // Takes the next token when it is `symbol`.
  bool Take(char symbol) {
    if (!NextIsSymbol(symbol)) return false;
    Next();
    return true;
  }
  // Moves past the next `symbol` outside comments and string literals, without making tokens of
  // what comes before it (most of a unit is members, which declare nothing); false when there is
  // none. `symbol` must be one of the characters kScanStops marks.
  bool SkipPast(char symbol) {
    if (peeked_) {
      at_ = next_.start;
      peeked_ = false;
    }
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (!kScanStops[static_cast<unsigned char>(c)]) {
        ++at_;
      } else if (c == symbol) {
        ++at_;
        return true;
      } else if (c == '\'') {
        ScanStringContent();
      } else {
        const size_t before = at_;
        SkipBlanksAndComments();
        if (at_ == before) ++at_;  // a "(" or "/" that starts no comment
      }
    }
    return false;
  }

 private:
  // The position after the first `what` at or after `from`, or the end of the text.
  size_t After(size_t from, std::string_view what) const {
    const size_t found = text_.find(what, from);
    return found == std::string_view::npos ? text_.size() : found + what.size();
  }
  size_t EndOfLine(size_t from) const {
    const void* found =
        from < text_.size() ? std::memchr(text_.data() + from, '\n', text_.size() - from) : nullptr;
    return found == nullptr ? text_.size()
                            : static_cast<size_t>(static_cast<const char*>(found) - text_.data());
  }

  void SkipBlanksAndComments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      const char following = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
      if (static_cast<unsigned char>(c) <= ' ') {
        ++at_;
      } else if (c == '/' && following == '/') {
        at_ = EndOfLine(at_);
      } else if (c == '{') {
        at_ = After(at_ + 1, "}");
      } else if (c == '(' && following == '*') {
        at_ = After(at_ + 2, "*)");
      } else {
        return;
      }
    }
  }

  Token Scan() {
    SkipBlanksAndComments();
    Token token;
    token.start = at_;
    if (at_ >= text_.size()) return token;
    const size_t start = at_;
    const unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (IsIdentifierStart(c) || (c == '&' && at_ + 1 < text_.size() && IsIdentifierStart(text_[at_ + 1]))) {
      if (c == '&') ++at_;  // an escaped reserved word is the word
      const size_t wordStart = at_;
      while (at_ < text_.size() && IsIdentifierPart(static_cast<unsigned char>(text_[at_]))) ++at_;
      token.kind = TokenKind::kIdentifier;
      token.text = text_.substr(wordStart, at_ - wordStart);
    } else if (c == '\'') {
      token.kind = TokenKind::kString;
      token.text = ScanStringContent();
    } else if (c >= '0' && c <= '9') {
      while (at_ < text_.size() && IsIdentifierPart(static_cast<unsigned char>(text_[at_]))) ++at_;
      token.kind = TokenKind::kOther;
      token.text = text_.substr(start, at_ - start);
    } else {
      ++at_;
      token.kind = TokenKind::kSymbol;
      token.symbol = static_cast<char>(c);
    }
    return token;
  }

  // From the opening quote at at_: the content up to the closing quote ('' is a quote inside).
  std::string_view ScanStringContent() {
    const size_t contentStart = ++at_;
    const size_t lineEnd = EndOfLine(at_);
    for (;;) {
      const size_t quote = text_.find('\'', at_);
      if (quote == std::string_view::npos || quote >= lineEnd) {
        at_ = lineEnd;
        return text_.substr(contentStart, lineEnd - contentStart);
      }
      if (quote + 1 < lineEnd && text_[quote + 1] == '\'') {
        at_ = quote + 2;
        continue;
      }
      at_ = quote + 1;
      return text_.substr(contentStart, quote - contentStart);
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  Token next_;
  bool peeked_ = false;
};

std::string StringLiteralValue(std::string_view content) {
  std::string value;
  value.reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i) {
    value.push_back(content[i]);
    if (content[i] == '\'' && i + 1 < content.size() && content[i + 1] == '\'') ++i;
  }
  return value;
}

// After "unit": the dotted name and its ";"; empty when the tokens are not that.
std::string UnitHeadingName(PascalTokens& tokens) {
  std::string name;
  for (;;) {
    if (tokens.Peek().kind != TokenKind::kIdentifier) return "";
    name += tokens.Next().text;
    if (tokens.Take(';')) return name;
    if (!tokens.Take('.')) return "";
    name += '.';
  }
}

// After "[": the Java name of a JavaSignature attribute and its closing "]", or nothing, leaving the
// token that did not fit for the caller.
std::optional<std::string> JavaSignatureAttribute(PascalTokens& tokens) {
  if (!tokens.NextIsWord("JavaSignature") && !tokens.NextIsWord("JavaSignatureAttribute"))
    return std::nullopt;
  tokens.Next();
  if (!tokens.Take('(') || tokens.Peek().kind != TokenKind::kString) return std::nullopt;
  std::string javaName = StringLiteralValue(tokens.Next().text);
  if (!tokens.Take(')') || !tokens.Take(']')) return std::nullopt;
  return javaName;
}

// Passes over attributes that follow the signature ("[...]", brackets balanced).
void SkipFurtherAttributes(PascalTokens& tokens) {
  while (tokens.NextIsSymbol('[')) {
    int depth = 0;
    do {
      const Token token = tokens.Next();
      if (token.kind == TokenKind::kEnd) return;
      if (token.kind == TokenKind::kSymbol && token.symbol == '[') ++depth;
      if (token.kind == TokenKind::kSymbol && token.symbol == ']') --depth;
    } while (depth > 0);
  }
}

// After a signature: "JName = interface" that is no forward declaration ("interface;"); the name,
// or empty.
std::string_view DeclaredInterfaceName(PascalTokens& tokens) {
  if (tokens.Peek().kind != TokenKind::kIdentifier) return {};
  const std::string_view name = tokens.Next().text;
  if (!tokens.Take('=') || !tokens.NextIsWord("interface")) return {};
  tokens.Next();
  if (tokens.NextIsSymbol(';')) return {};
  return name;
}

// ---- Inventories -------------------------------------------------------------------------------

constexpr const char* kColumnNames[] = {"java_class", "pascal_name", "unit"};

[[noreturn]] void ThrowBadLine(const std::string& fileName, size_t number, const std::string& problem) {
  throw KnownSourceError(KnownSourceError::Kind::kUnreadable, fileName,
                         fileName + " line " + std::to_string(number) + ": " + problem);
}

std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

KnownClass InventoryRow(std::string_view line, const std::string& fileName, size_t number) {
  const std::vector<std::string_view> fields = SplitAtTabs(line);
  if (fields.size() != 3) {
    ThrowBadLine(fileName, number,
                 "expected 3 columns separated by tabs (java_class, pascal_name, unit), found " +
                     std::to_string(fields.size()));
  }
  std::string_view values[3];
  for (size_t i = 0; i < 3; ++i) {
    values[i] = Trim(fields[i]);
    if (values[i].empty())
      ThrowBadLine(fileName, number, std::string("the ") + kColumnNames[i] + " column is empty");
    if (values[i].find(' ') != std::string_view::npos)
      ThrowBadLine(fileName, number, std::string("the ") + kColumnNames[i] + " column holds a blank");
  }
  // A dotted Java name would never match the internal names the run looks classes up by.
  if (values[0].find('.') != std::string_view::npos) {
    ThrowBadLine(fileName, number,
                 "java_class must be the class's internal name, with '/' (android/os/Bundle), not '" +
                     std::string(values[0]) + "'");
  }
  return KnownClass{std::string(values[0]), std::string(values[1]), std::string(values[2])};
}

// ---- Sources -----------------------------------------------------------------------------------

bool HasExtension(const std::string& name, std::string_view extension) {
  return SameTextAscii(FileExtension(name), extension);
}

void ReadSourceFile(const std::string& path, std::string& bytes) {
  try {
    ReadWholeFile(PathFromUtf8(path), bytes);
  } catch (const std::runtime_error& error) {
    throw KnownSourceError(KnownSourceError::Kind::kUnreadable, path, error.what());
  }
}

void AppendUnitFolder(const std::string& folder, std::vector<KnownClass>& classes) {
  std::vector<std::string> names;
  try {
    names = FileNamesInFolder(PathFromUtf8(folder));
  } catch (const std::runtime_error& error) {
    throw KnownSourceError(KnownSourceError::Kind::kUnreadable, folder, error.what());
  }
  const std::string prefix = FileNamePart(folder).empty() ? folder : folder + "/";
  std::string bytes;  // reused from unit to unit
  for (const std::string& name : names) {
    if (!HasExtension(name, ".pas")) continue;
    ReadSourceFile(prefix + name, bytes);
    std::vector<KnownClass> declared = ScanUnitDeclarations(bytes);
    classes.insert(classes.end(), std::make_move_iterator(declared.begin()),
                   std::make_move_iterator(declared.end()));
  }
}

std::string CountedLine(std::string_view head, size_t classes, size_t units, Language language) {
  if (language == Language::kEnglish) {
    return std::string(head) + ", " + GroupedCount(classes) + (classes == 1 ? " class in " : " classes in ") +
           GroupedCount(units) + (units == 1 ? " unit" : " units");
  }
  return std::string(head) + "，" + GroupedCount(classes) + " 个类，" + GroupedCount(units) + " 个单元";
}

std::string SourceLine(const KnownSourceCount& source, Language language) {
  const bool english = language == Language::kEnglish;
  std::string head;
  if (!source.isRtl) {
    head = Say(runtext::kKnownNamed, language) + source.path;
  } else if (source.shipped) {
    head = Say(runtext::kRtlNamed, language) + std::string(kShippedRtlDelphi) +
           (english ? " (shipped)" : "（随附）");
  } else {
    head = Say(runtext::kRtlNamed, language) + std::string(english ? "read from " : "读自 ") + source.path;
  }
  return CountedLine(head, source.classes, source.units, language);
}

}  // namespace

std::string ShippedRtlInventoryPathFrom(const std::string& programDirectory) {
  const std::string beside = programDirectory + kShippedRtlFileName;
  if (IsExistingFile(beside)) return beside;
  const std::string installed = programDirectory + "../share/brastokpas/" + kShippedRtlFileName;
  if (IsExistingFile(installed)) return installed;
  return beside;
}

std::string ShippedRtlInventoryPath() { return ShippedRtlInventoryPathFrom(ExecutableDirectory()); }

std::vector<KnownClass> ScanUnitDeclarations(std::string_view text) {
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  PascalTokens tokens(text);
  // A unit starts with its heading; what comes before it can only be comments.
  std::string unitName;
  while (unitName.empty()) {
    const Token token = tokens.Next();
    if (token.kind == TokenKind::kEnd) return {};
    if (token.kind == TokenKind::kIdentifier && SameTextAscii(token.text, "unit"))
      unitName = UnitHeadingName(tokens);
  }
  std::vector<KnownClass> classes;
  while (tokens.SkipPast('[')) {
    std::optional<std::string> javaName = JavaSignatureAttribute(tokens);
    if (!javaName) continue;
    SkipFurtherAttributes(tokens);
    const std::string_view pascalName = DeclaredInterfaceName(tokens);
    if (!pascalName.empty())
      classes.push_back(KnownClass{std::move(*javaName), std::string(pascalName), unitName});
  }
  return classes;
}

std::vector<KnownClass> ParseInventory(std::string_view text, const std::string& fileName) {
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  std::vector<KnownClass> classes;
  bool headerPossible = true;
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows
    if (IsBlank(line) || Trim(line).front() == '#') continue;
    if (std::exchange(headerPossible, false) && line == kInventoryHeader) continue;
    classes.push_back(InventoryRow(line, fileName, number));
  }
  return classes;
}

std::vector<KnownClass> ReadKnownSource(const std::string& given) {
  const std::string path(Trim(given));
  std::vector<KnownClass> classes;
  if (IsExistingDirectory(path)) {
    AppendUnitFolder(path, classes);
  } else if (!IsExistingFile(path)) {
    throw KnownSourceError(KnownSourceError::Kind::kMissing, path, "no such file or folder: " + path);
  } else if (HasExtension(path, ".tsv")) {
    std::string bytes;
    ReadSourceFile(path, bytes);
    classes = ParseInventory(bytes, path);
  } else if (HasExtension(path, ".pas")) {
    std::string bytes;
    ReadSourceFile(path, bytes);
    classes = ScanUnitDeclarations(bytes);
  } else {
    throw KnownSourceError(KnownSourceError::Kind::kNotASource, path,
                           "not a .tsv inventory, a .pas unit or a folder: " + path);
  }
  if (classes.empty())
    throw KnownSourceError(KnownSourceError::Kind::kNothingDeclared, path, "declares no Java class: " + path);
  return classes;
}

KnownReading ReadKnownDeclarations(const std::vector<std::string>& knownPaths, const std::string& rtlPath) {
  auto all = std::make_shared<KnownDeclarations>();
  std::unordered_set<std::string> repeated;
  KnownReading reading;
  const auto take = [&](const std::string& path, bool isRtl, bool shipped) {
    std::vector<KnownClass> classes;
    try {
      classes = ReadKnownSource(path);
    } catch (KnownSourceError& error) {
      if (isRtl) error.MarkAsRtl();
      throw;
    }
    KnownSourceCount count{std::string(Trim(path)), isRtl, shipped, 0, 0};
    std::unordered_set<std::string> ownClasses;
    std::unordered_set<std::string> ownUnits;
    ownClasses.reserve(classes.size());
    for (KnownClass& known : classes) {
      if (!ownClasses.insert(known.javaClass).second) {
        repeated.insert(known.javaClass);
        continue;
      }
      ownUnits.insert(UpperAscii(known.unit));  // Pascal takes unit names ignoring case
      const std::string javaClass = known.javaClass;
      if (!all->Add(std::move(known))) repeated.insert(javaClass);
    }
    count.classes = ownClasses.size();
    count.units = ownUnits.size();
    reading.sources.push_back(std::move(count));
  };
  for (const std::string& path : knownPaths) take(path, false, false);
  if (IsBlank(rtlPath)) {
    take(ShippedRtlInventoryPath(), true, true);
  } else {
    take(rtlPath, true, false);
  }
  reading.declarations = std::move(all);
  reading.repeatedClasses = repeated.size();
  return reading;
}

std::vector<std::string> KnownSourceLines(const KnownReading& reading, Language language) {
  std::vector<std::string> lines;
  for (const KnownSourceCount& source : reading.sources) {
    if (source.isRtl) lines.push_back(SourceLine(source, language));
  }
  for (const KnownSourceCount& source : reading.sources) {
    if (!source.isRtl) lines.push_back(SourceLine(source, language));
  }
  if (reading.repeatedClasses > 0) {
    const std::string count = GroupedCount(reading.repeatedClasses);
    lines.push_back(language == Language::kEnglish
                        ? "Known declarations: " + count +
                              (reading.repeatedClasses == 1 ? " class" : " classes") +
                              " declared twice, taken from the first unit only"
                        : "已知声明：" + count + " 个类重复声明，只取第一个单元中的声明");
  }
  return lines;
}

KnownSourceRefusal RefusalOf(const KnownSourceError& error, Language language) {
  using Kind = KnownSourceError::Kind;
  const RunText* text = &runtext::kRefuseKnownUnreadable;
  switch (error.kind()) {
    case Kind::kMissing:
      text = &runtext::kRefuseKnownMissing;
      break;
    case Kind::kNotASource:
      text = &runtext::kRefuseKnownNotASource;
      break;
    case Kind::kNothingDeclared:
      text = &runtext::kRefuseKnownNothing;
      break;
    case Kind::kUnreadable:
      break;
  }
  const char* named = Say(error.IsRtl() ? runtext::kRtlNamed : runtext::kKnownNamed, language);
  // What is wrong with a file that was read is said in the error's words (file and line).
  return {Say(*text, language),
          named + (error.kind() == Kind::kUnreadable ? std::string(error.what()) : error.path())};
}

std::string InventoryText(const KnownDeclarations& declarations) {
  std::string text = std::string(kInventoryHeader) + "\n";
  for (const KnownClass& known : declarations.Classes())
    text += known.javaClass + "\t" + known.pascalName + "\t" + known.unit + "\n";
  return text;
}

}  // namespace brastok
