#include "placement/placement_number.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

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
  for (const char* text : {"", "-", ".", "abc", "1.2.3", "12x", "1e5", "--1", "1234567890", "1.1234567890"}) {
    std::string reason;
    EXPECT_FALSE(parse_placement_number(text, &reason)) << text;
    EXPECT_FALSE(reason.empty()) << text;
  }
  EXPECT_TRUE(parse_placement_number("999999999.999999999"));
}

TEST(PlacementNumber, WritesInTheStyleRead) {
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
  for (const Case& c : cases) {
    std::optional<PlacementNumber> n = parse_placement_number(c.text);
    ASSERT_TRUE(n);
    EXPECT_EQ(placement_number_moved(*n, c.text, c.offset_mm, c.unit).value_or("<none>"), c.moved) << c.text;
  }
  PlacementNumber style = *parse_placement_number("1.000mm");
  EXPECT_EQ(placement_number_from_mm(-2.5, PlacementUnit::Mm, style).value_or("<none>"), "-2.500mm");
  EXPECT_FALSE(placement_number_from_mm(1e300, PlacementUnit::Mm, style));
}

}  // namespace
}  // namespace kestrow
