/*
 * Checks how millimetres round to file coordinates, how they saturate and how NaN is handled,
 * where the 32-bit fit limit lies, and the conversions back to millimetres and to decimal values.
 */
#include "layers/units.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrow {
namespace {

TEST(Units, MmToFileCoordCutsTowardZeroAfterAddingAHalf) {
  struct Case {
    double mm;
    Unit unit;
    int decimals;
    int32_t expected;
  };
  // For example, -1.25 mm at 1 decimal becomes -12.5 + 0.5 = -12, so a negative half rounds toward
  // zero, while 1.25 mm gives 13.
  const Case cases[] = {
      {12.7, Unit::Inch, 4, 5000},
      {1.0, Unit::MM, 3, 1000},
      {1.25, Unit::MM, 1, 13},
      {-1.25, Unit::MM, 1, -12},
      {-7.0, Unit::MM, 6, -6999999},
      {0.0, Unit::MM, 6, 0},
      {1e30, Unit::MM, 6, std::numeric_limits<int32_t>::max()},
      {-1e30, Unit::MM, 6, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), Unit::MM, 6, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mm_to_file_coord(c.mm, c.unit, c.decimals), c.expected) << c.mm;
  EXPECT_TRUE(coord_fits(2147.0, Unit::MM, 6));
  EXPECT_FALSE(coord_fits(2148.0, Unit::MM, 6));
}

TEST(Units, ValuesAndBack) {
  EXPECT_DOUBLE_EQ(file_coord_to_mm(5000, Unit::Inch, 4), 12.7);
  EXPECT_DOUBLE_EQ(file_coord_to_mm(-1500, Unit::MM, 3), -1.5);
  EXPECT_DOUBLE_EQ(mm_to_file_value(0.5, Unit::MM), 0.5);
  EXPECT_NEAR(mm_to_file_value(0.5, Unit::Inch), 0.019685, 1e-6);
  // A file without a unit is treated as an inch file.
  EXPECT_NEAR(mm_to_file_value(0.5, Unit::None), 0.019685, 1e-6);
}

}  // namespace
}  // namespace kestrow
