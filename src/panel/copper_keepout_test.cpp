#include "panel/copper_keepout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrow {
namespace {

TEST(CopperKeepOut, DistanceOfAPenStrokeToABox) {
  const KeepOut box{10.0, 0.0, 14.0, 0.5};  // a 4 mm gap on a bottom edge, 0.5 mm into the board
  struct Case {
    const char* name;
    CopperShape shape;
    double distance;
  };
  const Case cases[] = {
      {"a pad above the box", {{12, 2}, {12, 2}, {0.5, 0.5}}, 1.0},
      {"a pad beside it", {{16, 0.2}, {16, 0.2}, {0.5, 0.5}}, 1.5},
      {"a pad on it", {{12, 0.2}, {12, 0.2}, {0.1, 0.1}}, 0.0},
      {"a trace passing over the box diagonally", {{8, -3}, {16, 5}, {0.1, 0.1}}, 0.0},
      {"a trace ending short of the corner", {{20, 6}, {16, 2.5}, {0.0, 0.0}}, std::hypot(2.0, 2.0)},
      {"a trace running past the corner", {{13, 5}, {18, 0}, {0.0, 0.0}}, 3.5 / std::sqrt(2.0)},
  };
  for (const Case& c : cases) EXPECT_NEAR(copper_distance(c.shape, box), c.distance, 1e-9) << c.name;
}

TEST(CopperKeepOut, TheFirstLayerTooNearIsNamed) {
  const std::vector<KeepOut> boxes = {{10, 0, 14, 0.5}, {10, 29.5, 14, 30}};
  const std::vector<CopperLayer> copper = {
      {"top", {{{12, 2}, {12, 2}, {0.5, 0.5}}}},           // 1 mm from the bottom box
      {"bottom", {{{12, 28.6}, {12, 28.6}, {0.5, 0.5}}}},  // 0.4 mm from the top box
  };
  EXPECT_EQ(layer_too_near(copper, boxes, 0.5), 1);
  EXPECT_EQ(layer_too_near(copper, boxes, 1.5), 0);
  EXPECT_EQ(layer_too_near(copper, boxes, 0.3), -1);
  EXPECT_EQ(layer_too_near({}, boxes, 0.5), -1);
}

}  // namespace
}  // namespace kestrow
