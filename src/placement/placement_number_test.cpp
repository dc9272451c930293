/*
 * Checks the exact decimal numbers of placement files. It covers reading text into a scaled value
 * with its style, refusing malformed or oversized text, writing back in a given style, moving by a
 * millimetre offset, and converting between units.
 */
#include "placement/placement_number.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// "000000000012.5" is accepted because leading zeros are not counted as integer digits, and " in"
// keeps its leading blank as part of the suffix.
TEST(PlacementNumber, ReadsTheValueAndItsStyle) {
  struct Case {
    const char* text;
    int64_t scaled;
    int decimals;
    bool plus;
    const char* suffix;
  } cases[] = {
      {"110.500000", 110500000, 6, false, ""},
      {"-80.25", -8025, 2, false, ""},
      {" +3.5 ", 35, 1, true, ""},
      {"1000mil", 1000, 0, false, "mil"},
      {"10.5mm", 105, 1, false, "mm"},
      {"0.5 in", 5, 1, false, " in"},
      {".25", 25, 2, false, ""},
      {"7.", 7, 0, false, ""},
      {"000000000012.5", 125, 1, false, ""},
  };
  for (const Case& c : cases) {
    std::optional<PlacementNumber> n = parse_placement_number(c.text);
    ASSERT_TRUE(n) << c.text;
    EXPECT_EQ(n->scaled, c.scaled) << c.text;
    EXPECT_EQ(n->decimals, c.decimals) << c.text;
    EXPECT_EQ(n->plus, c.plus) << c.text;
    EXPECT_EQ(n->suffix, c.suffix) << c.text;
  }
}

TEST(PlacementNumber, RefusesWhatIsNotANumberOrTooLarge) {
  // "1234567890" has ten integer digits and "1.1234567890" has ten decimals, one over each limit.
  // "12x" and "1e5" end in text that names no unit. Every refusal must also fill the reason.
  for (const char* text : {"", "-", ".", "abc", "1.2.3", "12x", "1e5", "--1", "1234567890", "1.1234567890"}) {
    std::string reason;
    EXPECT_FALSE(parse_placement_number(text, &reason)) << text;
    EXPECT_FALSE(reason.empty()) << text;
  }
  // Nine digits on each side is the largest number accepted, scaled to 999999999999999999.
  EXPECT_TRUE(parse_placement_number("999999999.999999999"));
}

TEST(PlacementNumber, WritesInTheStyleRead) {
  // A zero is padded in before the point. '+' appears only with plus set, and a negative value
  // takes '-' even then.
  EXPECT_EQ(format_placement_number(-5, 3, false, ""), "-0.005");
  EXPECT_EQ(format_placement_number(0, 2, false, "mm"), "0.00mm");
  EXPECT_EQ(format_placement_number(12, 0, true, "mil"), "+12mil");
  EXPECT_EQ(format_placement_number(-1200, 2, true, ""), "-12.00");
}

TEST(PlacementNumber, MovesByMillimetresInTheFilesUnit) {
  struct Case {
    const char* text;
    double offset_mm;
    PlacementUnit unit;
    const char* moved;
  } cases[] = {
      {"1000mil", 25.4, PlacementUnit::Mil, "2000mil"},
      {"1000mil", 0.0127, PlacementUnit::Mil, "1001mil"},  // half a mil rounds away from zero
      {"1.0000", 25.4, PlacementUnit::Inch, "2.0000"},
      {"1.0", 0.0, PlacementUnit::Inch, "1.0"},  // text unchanged
      {"-0.00", 0.0, PlacementUnit::Mm, "-0.00"},
      {"-1.25", 1.25, PlacementUnit::Mm, "0.00"},
      {"10", 0.125, PlacementUnit::Mm, "10.13"},  // integers gain two decimals in millimetres
      {"10", 0.004, PlacementUnit::Mm, "10"},     // an offset below the precision changes nothing
  };
  // "1000mil" moved by 0.0127 mm is half a mil, rounded to 1001mil. "-1.25" moved by 1.25 mm sums
  // to zero and is written without a minus. "-0.00" with no offset stays as written.
  for (const Case& c : cases) {
    std::optional<PlacementNumber> n = parse_placement_number(c.text);
    ASSERT_TRUE(n);
    EXPECT_EQ(placement_number_moved(*n, c.text, c.offset_mm, c.unit).value_or("<none>"), c.moved) << c.text;
  }
  PlacementNumber style = *parse_placement_number("1.000mm");
  EXPECT_EQ(placement_number_from_mm(-2.5, PlacementUnit::Mm, style).value_or("<none>"), "-2.500mm");
  // 1e300 mm has far more than nine integer digits, so nothing is returned.
  EXPECT_FALSE(placement_number_from_mm(1e300, PlacementUnit::Mm, style));
}

// Exact where the target unit can hold the value (mils and inches into millimetres), rounded at the
// number's own resolution where it cannot; the offset and the sign come after the conversion.
TEST(PlacementNumber, ConvertsIntoAnotherUnitExactlyWhereItCan) {
  struct Case {
    const char* number;
    PlacementUnit from;
    PlacementUnit to;
    const char* style;
    double offset_mm;
    bool negate;
    const char* expected;
  } cases[] = {
      {"1000.01", PlacementUnit::Mil, PlacementUnit::Mm, "1.0000", 0.0, false, "25.400254"},
      {"1500mil", PlacementUnit::Mil, PlacementUnit::Mm, "110.500000", 50.0, true, "-88.100000"},
      {"4.3504", PlacementUnit::Inch, PlacementUnit::Mm, "1.00", 0.0, false, "110.50016"},
      {"110.5", PlacementUnit::Mm, PlacementUnit::Mil, "1000mil", 0.0, false, "4350mil"},
      {"110.55", PlacementUnit::Mm, PlacementUnit::Mil, "1000mil", 0.0, false, "4352.4mil"},
      {"110.500000", PlacementUnit::Mm, PlacementUnit::Inch, "+1.0", 25.4, false, "+5.35039370"},
      {"-12.5", PlacementUnit::Mm, PlacementUnit::Mm, "0.000", 2.5, false, "-10.000"},
      {"0", PlacementUnit::Mil, PlacementUnit::Mm, "0.00", -0.005, false, "-0.01"},
  };
  // "4.3504" inch into mm becomes exact at 5 decimals, 110.50016. "110.500000" mm into inches is
  // never exact, so it is rounded at 8 decimals and moved one inch, giving "+5.35039370". The
  // -0.005 mm offset is half a hundredth and rounds away from zero to -0.01.
  for (const Case& c : cases) {
    std::optional<std::string> out = placement_number_converted(
        *parse_placement_number(c.number), c.from, c.to, *parse_placement_number(c.style), c.offset_mm, c.negate);
    ASSERT_TRUE(out) << c.number;
    EXPECT_EQ(*out, c.expected) << c.number;
  }
  // 999999999 inches is about 2.54e10 mm, eleven integer digits, so the conversion gives nothing.
  EXPECT_FALSE(placement_number_converted(*parse_placement_number("999999999"), PlacementUnit::Inch, PlacementUnit::Mm,
                                          *parse_placement_number("0"), 0.0, false));
}

}  // namespace
}  // namespace kestrow
