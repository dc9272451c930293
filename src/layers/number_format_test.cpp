#include "layers/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace kestrow {
namespace {

TEST(NumberFormat, FixedMatchesPrintfIncludingNegativeZero) {
  const double values[] = {0.0, -0.0, 0.5, -0.00001, 1.00005, 2.5, 12.34565, -3.14159, 1e15, 123456.789};
  for (double v : values) {
    for (int decimals : {0, 2, 3, 4}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      EXPECT_EQ(fixed_text(v, decimals), expected) << v << " " << decimals;
    }
  }
}

TEST(NumberFormat, G17) {
  EXPECT_EQ(g17_text(0.4), "0.40000000000000002");
  EXPECT_EQ(g17_text(1e21), "1e+21");
  EXPECT_EQ(g17_text(-0.0), "-0");
  EXPECT_EQ(g17_text(3), "3");
}

TEST(NumberFormat, Int) {
  char buffer[kNumberBuffer];
  EXPECT_EQ(std::string(buffer, format_int(buffer, -2147483648L)), "-2147483648");
  EXPECT_EQ(std::string(buffer, format_int(buffer, 0)), "0");
}

}  // namespace
}  // namespace kestrow
