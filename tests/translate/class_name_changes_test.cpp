// Rewriting a generated type name by one entry of the class-name change list.
#include <gtest/gtest.h>

#include "translate/ClassNameChanges.h"

namespace brastok {
namespace {

TEST(ReplaceClassName, RewritesNamesEqualToTheKeyAndKeyedPieces) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"JFoo", "JBar"},                                      // the whole name
      {"JFooBar", "JFooBar"},                                // a longer name is left alone
      {"TJavaObjectArray<JFoo>", "TJavaObjectArray<JBar>"},  // before ">"
      {"(JFoo)", "(JBar)"},                                  // before ")"
      {"JFoo; JFoo;", "JBar; JFoo;"},                        // the first occurrence only
      {"JFoo JFoo;", "JBar JBar;"},                          // one each of ";" and " "
      {"XJFoo", "XJFoo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceClassName(c.text, "JFoo", "JBar"), c.expected);
  }
}

}  // namespace
}  // namespace brastok
