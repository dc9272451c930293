/*
 * Checks evaluation against a table of expressions with $1 = 5, $2 = -2 and $3 unset. It also
 * covers a set of unreadable inputs that must give 0, and checks that nesting far past the depth
 * limit is refused.
 */
#include "preview/macro_expression.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

TEST(MacroExpression, EvaluatesWithPrecedenceAndVariables) {
  // Index 0 is unused, so $1 is 5 and $2 is -2; $3 lies past the end and reads as 0.
  const MacroVariables variables{0, 5, -2};
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"1+2x3", 7},
      {"(1+2)X3", 9},
      {"$1/2", 2.5},
      {"-$2", 2},
      {"$1-$2", 7},
      {"2x-3", -6},
      {" 1 + 1 ", 2},
      {"$3", 0},
      {"10-4-3", 3},
      {"8/2/2", 2},
      {".5x4", 2},
      // What it cannot read is 0, not a crash or a half-read value.
      {"1/0", 0},
      {"1+", 0},
      {"(1", 0},
      {"$", 0},
      {"$99999", 0},
      {"abc", 0},
      {"", 0},
  };
  // The streamed text names the failing case.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(evaluate_macro_expression(c.text, variables), c.value) << c.text;
}

TEST(MacroExpression, DeepNestingIsRefusedNotRecursedInto) {
  // 100000 levels is far beyond the reader's limit of 200, so this must return 0 without
  // exhausting the stack.
  std::string deep(100000, '(');
  EXPECT_EQ(evaluate_macro_expression(deep + "1", {}), 0);
  EXPECT_EQ(evaluate_macro_expression(std::string(100000, '-') + "1", {}), 0);
}

}  // namespace
}  // namespace kestrow::preview
