/*
 * Checks number formatting and XML escaping against fixed expected text.
 */
#include "preview/svg_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrow::preview {
namespace {

TEST(SvgText, NumbersAreShortAndPlain) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases cover rounding to four decimals, a tiny negative value that becomes 0, the 0.00005
  // threshold itself, and values too large or not finite.
  const Case cases[] = {{0, "0"},
                        {1, "1"},
                        {-2.5, "-2.5"},
                        {1.23456, "1.2346"},
                        {-0.00001, "0"},
                        {0.00005, "0.0001"},
                        {123456.7, "123456.7"},
                        {1e13, "0"},
                        {std::nan(""), "0"},
                        {std::numeric_limits<double>::infinity(), "0"}};
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
  std::string out;
  // Each of the five special characters appears once.
  append_escaped(out, "a<b>&\"c'");
  EXPECT_EQ(out, "a&lt;b&gt;&amp;&quot;c&apos;");
}

}  // namespace
}  // namespace kestrow::preview
