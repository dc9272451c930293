/*
 * Checks word splitting and number reading, mainly coordinate_value, against the default 3.6
 * leading-zero format and a trailing-zero format whose Y is 2.4.
 */
#include "preview/gerber_words.h"

#include <gtest/gtest.h>

namespace kestrow::preview {
namespace {

TEST(GerberWords, SplitsBlocksIntoLettersAndNumbers) {
  std::string cleaned;
  // The blank and the tab vanish, while numbers keep their sign, point and leading zeros.
  const std::vector<Word> words = split_words("X10 Y-2.5\tD01", cleaned);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].letter, 'X');
  EXPECT_EQ(words[0].number, "10");
  EXPECT_EQ(words[1].number, "-2.5");
  EXPECT_EQ(words[2].letter, 'D');
  EXPECT_EQ(words[2].number, "01");
}

TEST(GerberWords, CoordinatesByTheFormatOrAsWritten) {
  CoordinateFormat leading;  // 3.6, leading zeros omitted
  CoordinateFormat trailing;
  trailing.trailing_zeros_omitted = true;
  trailing.y_integer = 2;
  trailing.y_decimals = 4;
  struct Case {
    const char* text;
    const CoordinateFormat& format;
    bool y;
    std::optional<double> value;
  } cases[] = {
      {"1500000", leading, false, 1.5},
      {"-25", leading, true, -0.000025},
      {"15", trailing, false, 150.0},    // 15 of 9 digits: 150000000 millionths
      {"15", trailing, true, 15.0},      // 15 of 6 digits: 150000 ten-thousandths
      {"+2.25", trailing, false, 2.25},  // a point means the number stands as written
      {"", leading, false, std::nullopt},
      {"1a", leading, false, std::nullopt},
      {"123456789012345678901", leading, false, std::nullopt},
  };
  // Whether a value is present must match first. Empty text, a non-digit and 21 digits all give
  // nothing, and "-25" in Y is 25 millionths.
  for (const Case& c : cases) {
    const std::optional<double> value = coordinate_value(c.text, c.format, c.y);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (value) {
      EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
    }
  }
  EXPECT_EQ(integer_value("+12"), 12);
  EXPECT_FALSE(integer_value("1.5"));
  // 1e999 overflows a double, so from_chars reports out of range.
  EXPECT_FALSE(decimal_value("1e999"));
}

}  // namespace
}  // namespace kestrow::preview
