/*
 * Checks how read_aperture_extent handles each standard template. The unit factor scales the
 * halves. Only R and O read a second number. A macro or a negative size still gets an entry,
 * marked unknown. A statement that is not an aperture definition adds nothing.
 */
#include "gerber/aperture_extents.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(ApertureExtents, HalfSizesOfTheStandardTemplates) {
  struct Case {
    const char* statement;
    double to_mm;
    ApertureExtent half;
  };
  const Case cases[] = {
      {"%ADD10C,0.5*%", 1.0, {0.25, 0.25, true}},
      {"%ADD10C,0.5X0.2*%", 1.0, {0.25, 0.25, true}},  // a circle with a hole
      {"%ADD10R,1.0X0.4*%", 1.0, {0.5, 0.2, true}},
      {"%ADD10O,0.4X1.0*%", 1.0, {0.2, 0.5, true}},
      {"%ADD10P,2.0X6*%", 1.0, {1.0, 1.0, true}},  // six vertices, not a height of 6
      {"%ADD10C,0.1*%", 25.4, {1.27, 1.27, true}},
      {"%ADD10THERMAL,0.8*%", 1.0, {0.0, 0.0, false}},  // a macro
      {"%ADD10C,-1*%", 1.0, {0.0, 0.0, false}},
  };
  for (const Case& c : cases) {
    ApertureExtents extents;
    read_aperture_extent(c.statement, c.to_mm, extents);
    // Each case starts from an empty map, so exactly one entry under code 10 is expected,
    // including the unknown ones.
    ASSERT_EQ(extents.count(10), 1u) << c.statement;
    EXPECT_NEAR(extents[10].x, c.half.x, 1e-9) << c.statement;
    EXPECT_NEAR(extents[10].y, c.half.y, 1e-9) << c.statement;
    EXPECT_EQ(extents[10].known, c.half.known) << c.statement;
  }
  ApertureExtents none;
  read_aperture_extent("X0Y0D03*", 1.0, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace kestrow
