// Choosing the class files a run converts by their dotted Java names. A pattern is a full class name
// (com.example.Foo, a nested class with "$": com.example.Foo$Bar), a package followed by ".*" (the
// classes of that package) or a package followed by ".**" (those of the package and of every package
// below it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brastok {

// Why `pattern` is no class pattern, or "" when it is one.
std::string ClassPatternProblem(std::string_view pattern);

// The dotted Java name that a class file's name in the run (ClassSource::name) stands for:
// com/example/Foo$Bar.class gives com.example.Foo$Bar.
std::string DottedClassName(std::string_view relativePath);

class ClassSelection {
 public:
  // Throws std::invalid_argument for a pattern that is none.
  explicit ClassSelection(const std::vector<std::string>& patterns);

  // True when `dottedName` matches one of the patterns; every pattern it matches is marked as used.
  // Costs one hash lookup per pattern form and package level, however many patterns there are.
  bool Selects(const std::string& dottedName);

  // The patterns that have matched no name so far, each once, in the order first given.
  std::vector<std::string> Unmatched() const;

 private:
  using PatternIndex = std::unordered_map<std::string, size_t>;  // name -> place in patterns_
  void Mark(const PatternIndex& index, const std::string& name, bool& selected);

  std::vector<std::string> patterns_;  // distinct, in the order given
  std::vector<bool> matched_;
  PatternIndex classes_;   // full class names
  PatternIndex packages_;  // packages given with ".*"
  PatternIndex subtrees_;  // packages given with ".**"
};

}  // namespace brastok
