/*
 * Sorts the patterns into three hash indexes, one per form, and looks dotted class names up in
 * them. The constructor checks each pattern, strips its ending and stores the remaining name with
 * its place in patterns_. Selects sets marks in matched_, which runs parallel to patterns_, and
 * Unmatched reads them. Unmatched therefore tells something useful only after the run's names have
 * gone through Selects.
 */
#include "app/ClassSelection.h"

#include <stdexcept>

#include "base/PathText.h"
#include "base/Text.h"

namespace brastok {

namespace {

enum class PatternForm { kClass, kPackage, kSubtree };

struct SplitPattern {
  PatternForm form;
  std::string_view name;  // the class or the package
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name is a view into `pattern` and must not outlive that text. "com.example.**" gives
// kSubtree with "com.example"; ".*" alone gives an empty name, which ClassPatternProblem refuses.
SplitPattern Split(std::string_view pattern) {
  if (EndsWith(pattern, ".**")) return {PatternForm::kSubtree, pattern.substr(0, pattern.size() - 3)};
  if (EndsWith(pattern, ".*")) return {PatternForm::kPackage, pattern.substr(0, pattern.size() - 2)};
  return {PatternForm::kClass, pattern};
}

}  // namespace

std::string ClassPatternProblem(std::string_view pattern) {
  if (pattern.empty()) return "is empty";
  const SplitPattern split = Split(pattern);
  if (split.name.empty()) return "names no package before its .* or .**";
  // A valid ending has been split off by now, so a '*' met here is misplaced, as in "com.*.Foo".
  for (const char c : split.name) {
    if (c == '*') return "holds a '*' that is not part of a final .* or .**";
    if (c == '/' || c == '\\') return "holds a path separator; the parts of a Java name are separated by '.'";
    if (static_cast<unsigned char>(c) <= 0x20) return "holds a blank or a control character";
  }
  if (split.name.front() == '.' || split.name.back() == '.' ||
      split.name.find("..") != std::string_view::npos)
    return "has an empty part between its dots";
  return "";
}

std::string DottedClassName(std::string_view relativePath) {
  if (HasClassExtension(relativePath)) relativePath.remove_suffix(6);  // ".class"
  return ReplaceAll(relativePath, '/', '.');
}

ClassSelection::ClassSelection(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    const std::string problem = ClassPatternProblem(pattern);
    if (!problem.empty()) throw std::invalid_argument("class pattern '" + pattern + "' " + problem);
    const SplitPattern split = Split(pattern);
    PatternIndex& index = split.form == PatternForm::kClass     ? classes_
                          : split.form == PatternForm::kPackage ? packages_
                                                                : subtrees_;
    // A repeated pattern fails to insert and adds nothing, which keeps the stored places in step
    // with both vectors. "com.a.*" and "com.a.**" go to different indexes and so count as two
    // patterns.
    if (index.emplace(std::string(split.name), patterns_.size()).second) {
      patterns_.push_back(pattern);
      matched_.push_back(false);
    }
  }
}

void ClassSelection::Mark(const PatternIndex& index, const std::string& name, bool& selected) {
  const auto found = index.find(name);
  if (found == index.end()) return;
  matched_[found->second] = true;
  selected = true;
}

bool ClassSelection::Selects(const std::string& dottedName) {
  // Every form is looked up, not only until the first hit, so that no pattern that matches is
  // reported as matching nothing.
  bool selected = false;
  // A nested class is looked up under its full name only: the pattern com.a.Foo does not select
  // com.a.Foo$Bar.
  Mark(classes_, dottedName, selected);
  const size_t lastDot = dottedName.rfind('.');
  if (lastDot == std::string::npos) return selected;  // the unnamed package: no package pattern names it
  std::string package = dottedName.substr(0, lastDot);
  Mark(packages_, package, selected);
  // For com.example.ui.Foo the lookups are com.example.ui, com.example and com, so a ".**" pattern
  // on an outer package also selects the class.
  for (;;) {  // the package itself, then each package above it
    Mark(subtrees_, package, selected);
    const size_t dot = package.rfind('.');
    if (dot == std::string::npos) break;
    package.resize(dot);
  }
  return selected;
}

std::vector<std::string> ClassSelection::Unmatched() const {
  std::vector<std::string> unmatched;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (!matched_[i]) unmatched.push_back(patterns_[i]);
  }
  return unmatched;
}

}  // namespace brastok
