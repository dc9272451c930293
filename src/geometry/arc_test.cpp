#include "geometry/arc.h"

#include <gtest/gtest.h>

#include <cmath>

#include <numbers>
#include <vector>

namespace kestrow {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Arc, ParameterAndSweepRunInTheArcsOwnDirection) {
  // A quarter from (10, 0) to (0, 10) round the origin, counter-clockwise, and the same ends clockwise: the
  // long way round.
  const Arc ccw = arc_through({10, 0}, {0, 10}, -10, 0, false, true);
  const Arc cw = arc_through({10, 0}, {0, 10}, -10, 0, true, true);
  EXPECT_NEAR(arc_sweep(ccw), kPi / 2, 1e-12);
  EXPECT_NEAR(arc_sweep(cw), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(arc_param(ccw, -10, 0), kPi, 1e-12);
  EXPECT_NEAR(arc_param(cw, 0, -10), kPi / 2, 1e-12);
  EXPECT_EQ(ccw.radius, 10.0);
  EXPECT_FALSE(ccw.full);
}

TEST(Arc, BackToItsStartIsAWholeCircleInMultiQuadrantModeOnly) {
  const Arc circle = arc_through({10, 0}, {10, 0}, -10, 0, false, true);
  EXPECT_TRUE(circle.full);
  EXPECT_NEAR(arc_sweep(circle), 2 * kPi, 1e-12);
  EXPECT_FALSE(arc_through({10, 0}, {10, 0}, -10, 0, false, false).full);
  EXPECT_FALSE(arc_through({10, 0}, {10, 0}, 0, 0, false, true).full);  // no radius: a point
}

TEST(Arc, ExtremesAreTheAxisCrossingsItPasses) {
  struct Case {
    const char* name;
    Arc arc;
    Rect expected;  // the box of its ends widened by its extremes
  };
  const Case cases[] = {
      {"quarter within one quadrant", arc_through({10, 0}, {0, 10}, -10, 0, false, true), {0, 0, 10, 10}},
      {"half over the top", arc_through({10, 0}, {-10, 0}, -10, 0, false, true), {-10, 0, 10, 10}},
      {"same ends clockwise: under the bottom", arc_through({10, 0}, {-10, 0}, -10, 0, true, true), {-10, -10, 10, 0}},
      {"nearly full turn", arc_through({10, 0}, {10, 1}, -10, 0, true, true), {-10, -10, 10, 10}},
      {"full circle", arc_through({10, 0}, {10, 0}, -10, 0, false, true), {-10, -10, 10, 10}},
      {"radius rounds to file units", arc_through({2, 1}, {-2, 1}, -2, -1, false, true), {-2, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    Rect box = Rect::at(c.arc.start);
    include(box, c.arc.end);
    include_arc_extremes(c.arc, box);
    EXPECT_EQ((std::vector<int32_t>{box.xmin, box.ymin, box.xmax, box.ymax}),
              (std::vector<int32_t>{c.expected.xmin, c.expected.ymin, c.expected.xmax, c.expected.ymax}))
        << c.name;
  }
}

// The chords follow the arc in its own direction from end to end, and none strays from it by more than the
// sagitta asked for: the arc over the top passes (0, 1000), the clockwise one under the bottom (0, -1000).
TEST(Arc, ChordsFollowTheArcWithinTheSagitta) {
  for (const bool clockwise : {false, true}) {
    const Arc half = arc_through({1000, 0}, {-1000, 0}, -1000, 0, clockwise, true);
    double sagitta = 0;
    const std::vector<PointMM> points = arc_chord_points(half, 0.5, sagitta);
    ASSERT_GT(points.size(), 2u);
    EXPECT_LE(sagitta, 0.5);
    EXPECT_GT(sagitta, 0.0);
    EXPECT_EQ(points.front().x, 1000.0);
    EXPECT_EQ(points.back().x, -1000.0);
    double extreme = 0;
    for (const PointMM& p : points) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 1000.0, 1e-6);
      extreme = clockwise ? std::min(extreme, p.y) : std::max(extreme, p.y);
    }
    EXPECT_NEAR(extreme, clockwise ? -1000.0 : 1000.0, sagitta + 1e-6);
  }
  double sagitta = 0;
  EXPECT_EQ(arc_chord_points(arc_through({10, 0}, {10, 0}, 0, 0, false, true), 0.5, sagitta).size(), 2u);  // a point
}

}  // namespace
}  // namespace kestrow
