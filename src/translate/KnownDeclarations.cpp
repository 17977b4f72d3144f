#include "translate/KnownDeclarations.h"

#include <stdexcept>
#include <vector>
#include <unordered_set>
#include <utility>

#include "base/Text.h"

namespace brastok {

bool KnownDeclarations::Add(KnownClass known) {
  const auto added = byJavaClass_.try_emplace(known.javaClass, classes_.size());
  if (!added.second) return false;
  classes_.push_back(std::move(known));
  return true;
}

const KnownClass* KnownDeclarations::Find(std::string_view javaClass) const {
  if (byJavaClass_.empty()) return nullptr;
  const auto found = byJavaClass_.find(std::string(javaClass));
  return found == byJavaClass_.end() ? nullptr : &classes_[found->second];
}

size_t KnownDeclarations::UnitCount() const {
  std::unordered_set<std::string> units;
  for (const KnownClass& known : classes_) units.insert(UpperAscii(known.unit));
  return units.size();
}

namespace {

// The fields of a line between its tabs, each trimmed.
std::vector<std::string_view> TabFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t from = 0;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(Trim(line.substr(from, tab - from)));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

}  // namespace

size_t AddInventoryRows(std::string_view text, const std::string& sourceName, KnownDeclarations& known) {
  size_t repeated = 0;
  size_t lineNumber = 0;
  bool firstRow = true;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> fields = TabFields(line);
    const bool isRow = fields.size() == 3 && !fields[0].empty() && !fields[1].empty() && !fields[2].empty();
    if (!isRow) {
      throw std::runtime_error(sourceName + ", line " + std::to_string(lineNumber) +
                               ": not a row of java_class, pascal_name and unit separated by tabs");
    }
    const bool header = fields[0] == "java_class" && fields[1] == "pascal_name" && fields[2] == "unit";
    const bool skip = header && firstRow;
    firstRow = false;
    if (skip) continue;
    if (!known.Add({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])})) ++repeated;
  }
  return repeated;
}

}  // namespace brastok
