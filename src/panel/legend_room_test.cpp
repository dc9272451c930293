/*
 * Checks clear_shift on a fixed 10 x 2 mm text on a rail from 0 to 100 mm. Each table row gives
 * the obstacles and the expected shift. A second test checks that a text never leaves its range
 * and that a box running along y moves along y.
 */
#include "panel/legend_room.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrow {
namespace {

// A 10 x 2 mm text on a bottom rail running from x = 0 to 100, centred at y = 2.5.
const TextBox kText = {40.0, 1.5, 50.0, 3.5, true};

TEST(LegendRoom, TheNearestClearShiftAlongTheRail) {
  struct Case {
    const char* what;
    LegendObstacles obstacles;
    std::optional<double> shift;
  };
  // For the hole off the corner, the corner (50, 3.5) must keep 2 mm from (51, 4.5). dy is 1, so
  // dx must reach √3 ≈ 1.73, which means moving left by 0.73, the -0.75 step.
  const Case cases[] = {
      {"nothing in the way", {}, 0.0},
      {"a fiducial's opening (1.5 mm) just left of the text: right by what the clearance needs",
       {{{{39.0, 2.5}, 1.5}}, {}, {}},
       1.0},
      {"a hole off the text's corner: left until the corner is 2 mm from it", {{{{51.0, 4.5}, 1.5}}, {}, {}}, -0.75},
      {"a cut line through the text: to its nearer side", {{}, {{true, 49.0, 0.0, 100.0}}, {}}, -(1.0 + 0.25)},
      {"another text on the rail", {{}, {}, {{45.0, 1.5, 60.0, 3.5, true}}}, -5.5},
      {"fiducials all along the rail: no place",
       {{{{10.0, 2.5}, 1.5},
         {{20.0, 2.5}, 1.5},
         {{30.0, 2.5}, 1.5},
         {{40.0, 2.5}, 1.5},
         {{50.0, 2.5}, 1.5},
         {{60.0, 2.5}, 1.5},
         {{70.0, 2.5}, 1.5},
         {{80.0, 2.5}, 1.5},
         {{90.0, 2.5}, 1.5}},
        {},
        {}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> shift = clear_shift(kText, c.obstacles, 0.0, 100.0);
    ASSERT_EQ(shift.has_value(), c.shift.has_value()) << c.what;
    if (shift) {
      // The 0.051 tolerance allows for one 0.05 mm search step.
      EXPECT_NEAR(*shift, *c.shift, 0.051) << c.what;
    }
  }
}

TEST(LegendRoom, TheTextStaysOnItsRail) {
  // Clear only beyond the rail's end: no place.
  const LegendObstacles hole = {{{{3.0, 2.5}, 1.5}}, {}, {}};
  // The hole at x = 3 blocks the box until xmin reaches 5, but a 12 mm range lets the 10 mm box
  // move at most 2 mm.
  EXPECT_FALSE(clear_shift({0.0, 1.5, 10.0, 3.5, true}, hole, 0.0, 12.0));
  // A text along y moves along y.
  const LegendObstacles below = {{{{2.5, 9.0}, 1.5}}, {}, {}};
  const std::optional<double> up = clear_shift({1.5, 10.0, 3.5, 20.0, false}, below, 0.0, 100.0);
  ASSERT_TRUE(up);
  // The hole at y = 9 needs 2 mm, so ymin must rise from 10 to 11: a shift of 1.0.
  EXPECT_NEAR(*up, 1.0, 0.051);
}

}  // namespace
}  // namespace kestrow
