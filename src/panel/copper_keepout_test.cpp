#include "panel/copper_keepout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// The index only narrows which shapes are looked at: for every box a layer is too near exactly when it
// was before, with short pads and traces, long traces across the board and a wide pour among them.
TEST(CopperKeepOut, AnIndexedLayerAnswersAsTheWholeLayer) {
  CopperLayer plain{"top", {}};
  std::uint32_t seed = 12345;
  auto next = [&seed](double range) {
    seed = seed * 1664525u + 1013904223u;
    return range * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  for (int k = 0; k < 400; ++k) {
    const PointMM from{next(100), next(60)};
    const double reach = k % 40 == 0 ? 80.0 : 3.0;  // now and then a long trace
    const PointMM to{from.x + next(reach) - reach / 2, from.y + next(reach) - reach / 2};
    plain.shapes.push_back({from, k % 3 == 0 ? from : to, {next(0.8), next(0.8)}});
  }
  plain.shapes.push_back({{50, 30}, {50, 30}, {20, 0.1}});  // a wide flash
  CopperLayer indexed = plain;
  index_copper(indexed);
  ASSERT_GT(indexed.cells.columns * indexed.cells.rows, 1u);
  ASSERT_FALSE(indexed.cells.listed.empty());
  int near = 0;
  for (int k = 0; k < 2000; ++k) {
    const double x = next(110) - 5, y = next(70) - 5;
    // Now and then a box as tall as wide, or one beside the copper altogether.
    const std::vector<KeepOut> box = {{x, y, x + next(4), y + next(k % 7 == 0 ? 4 : 1)}};
    const int expected = layer_too_near({plain}, box, 0.5);
    near += expected == 0;
    EXPECT_EQ(layer_too_near({indexed}, box, 0.5), expected) << x << ", " << y;
  }
  EXPECT_GT(near, 100);  // the boxes meet copper often enough to mean something
  EXPECT_LT(near, 1900);
}

}  // namespace
}  // namespace kestrow
