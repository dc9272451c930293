#include "layers/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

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

// Coordinates as drill files hold them, shifted by offsets that are not exact in binary, with halves and
// near-halves in the last place, tiny negatives and large values: every one as printf writes it.
TEST(NumberFormat, FixedMatchesPrintfForShiftedCoordinates) {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.00049999999999999999, 0.0005, 1.0005, 2.675, -2.675, 1e-300, -1e-300, 0x1p40, 0x1p39,
                                4503599627370495.5,     1e17,   -0.0};
  for (int i = 0; i < 50000; ++i) {
    const double thousandths = static_cast<double>(static_cast<int64_t>(random() % 4000000) - 2000000);
    const double offset = static_cast<double>(random() % 100000) / 25.4 / 1000.0;
    values.push_back(thousandths / 1000.0 + offset);
    values.push_back((thousandths + 0.5) / 10000.0);
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 60));
  }
  for (double v : values) {
    for (int decimals : {0, 3, 4, 6, 9, 12}) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
      ASSERT_EQ(fixed_text(v, decimals), expected) << v << " " << decimals;
    }
  }
}

TEST(NumberFormat, G17) {
  EXPECT_EQ(g17_text(0.4), "0.40000000000000002");
  EXPECT_EQ(g17_text(1e21), "1e+21");
  EXPECT_EQ(g17_text(-0.0), "-0");
  EXPECT_EQ(g17_text(3), "3");
}

TEST(NumberFormat, IntMatchesPrintfAtEveryLength) {
  std::vector<long> values = {0,        -1,       4294967295L, -4294967295L, 4294967296L, -4294967296L,
                              LONG_MAX, LONG_MIN, INT32_MAX,   INT32_MIN};
  for (long power = 1; power <= 10000000000L; power *= 10) {
    for (long v : {power - 1, power, power + 1, 5 * power + 7, 3 * power + power / 10, 9 * power + power / 100}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (long v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%ld", v);
    char buffer[kNumberBuffer];
    EXPECT_EQ(std::string(buffer, format_int(buffer, v)), expected);
    if (v >= INT32_MIN && v <= INT32_MAX) {
      EXPECT_EQ(std::string(buffer, write_int32_overhang(buffer, static_cast<int32_t>(v))), expected);
    }
  }
}

// The table writer splits a number into groups of three digits; a stride through the whole 32-bit range
// meets every digit in every place, with and without leading zeros, and every group length.
TEST(NumberFormat, Int32WriterMatchesPrintfAcrossTheRange) {
  for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 9973) {
    for (int64_t w : {v, v / 1000, v / 1000000}) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "%d", static_cast<int32_t>(w));
      char buffer[32];
      char* end = write_int32_overhang(buffer, static_cast<int32_t>(w));
      ASSERT_EQ(std::string(buffer, end), expected);
    }
  }
}

}  // namespace
}  // namespace kestrow
