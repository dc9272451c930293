/*
 * Exercises the origin check on two fixtures: a KiCad CSV whose mirrored bottom X reads back
 * positive, and a gEDA file in mils, with envelopes chosen to put no part, one part or both parts
 * beyond the tolerance.
 */
#include "placement/placement_origin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "placement/placement_reader.h"
#include "placement/placement_test_files.h"

namespace kestrow {
namespace {

using namespace placement_test;

TEST(PlacementOrigin, CountsThePartsOutsideTheBoardAndTheWorst) {
  PlacementRead read = read_placement(kKicadCsv, "board-all-pos.csv");
  ASSERT_TRUE(read.file);
  // C1 at (110.5, -80.25); R1's mirrored X reads back as 120.
  EXPECT_EQ(placement_position(*read.file, read.file->rows[1]).x, 120.0);
  // With the default 5 mm tolerance, R1 at x 120 lies 3 mm past 117 and passes, but 8 mm past 112
  // it fails. Against (0,0)-(50,40), R1 lies 70 and 85 mm off, farther than C1's 60.5 and 80.25.
  struct Case {
    PlacementBox envelope;
    size_t outside;
    double worst;
    const char* worst_designator;
  } cases[] = {
      {{100, -100, 130, -70}, 0, 0.0, ""},
      {{100, -100, 117, -70}, 0, 0.0, ""},    // R1 3 mm outside: within the tolerance
      {{100, -100, 112, -70}, 1, 8.0, "R1"},  // R1 8 mm outside
      {{0, 0, 50, 40}, 2, std::hypot(70.0, 85.0), "R1"},
  };
  for (const Case& c : cases) {
    PlacementOriginCheck check = check_placement_origin(*read.file, c.envelope);
    EXPECT_EQ(check.parts, 2u);
    EXPECT_EQ(check.outside, c.outside);
    EXPECT_NEAR(check.worst, c.worst, 1e-9);
    EXPECT_EQ(check.worst_designator, c.worst_designator);
  }
}

TEST(PlacementOrigin, ReadsEveryUnitInMillimetres) {
  PlacementRead read = read_placement(kGeda, "board.xy");
  ASSERT_TRUE(read.file);
  // 1000 x 2000 mil and 1500 x 500 mil: inside 25.4 x 50.8 mm.
  PlacementOriginCheck check = check_placement_origin(*read.file, {0, 0, 40, 55});
  EXPECT_EQ(check.outside, 0u);
  check = check_placement_origin(*read.file, {0, 0, 40, 20});
  EXPECT_EQ(check.outside, 1u);
  // The 2000 mil Y is 50.8 mm, which is 30.8 mm above the box's top at 20; the other part, at 38.1
  // by 12.7 mm, stays inside.
  EXPECT_NEAR(check.worst, 50.8 - 20.0, 1e-9);
}

}  // namespace
}  // namespace kestrow
