#include "panel/layout_rails.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(LayoutRails, InnerCopperRunsOnWhereTheOuterLeavesRoomForTheFiducials) {
  PanelSettings s;  // 5 mm rails all round, 1 mm fiducials, 3 mm tooling holes
  const RailCopper copper = place_rail_copper(s, {0.0, 0.0}, {100.0, 80.0});
  ASSERT_EQ(copper.outer.size(), 4u);  // bottom, top, left, right
  ASSERT_EQ(copper.inner.size(), 4u);
  // The bottom rail's copper starts past the side rail, one spacing and three fiducials further on outer
  // layers.
  EXPECT_DOUBLE_EQ(copper.outer[0].x1.mm(), 1.0 + 2.0 + 3.0 + 5.0);
  EXPECT_DOUBLE_EQ(copper.inner[0].x1.mm(), 1.0 + 5.0);
  EXPECT_DOUBLE_EQ(copper.outer[0].y2.mm(), 4.0);
  // The side copper runs only beside the boards.
  EXPECT_DOUBLE_EQ(copper.outer[2].y1.mm(), 1.0 + 7.0);
  EXPECT_DOUBLE_EQ(copper.outer[3].y2.mm(), 79.0 - 7.0);

  PanelSettings narrow;
  narrow.rail_x = narrow.rail_y = 2.5;  // too narrow for copper
  EXPECT_TRUE(place_rail_copper(narrow, {0.0, 0.0}, {100.0, 80.0}).outer.empty());
}

TEST(LayoutRails, EachPartIsKeptForTheWritersRounding) {
  // 0.3 + 0.3 is not 0.6 on a grid of 0.5: a writer rounds each part on its own.
  GridLength length(0.3);
  length.plus(0.3).minus(0.1);
  auto half_units = [](double mm) { return static_cast<long>(mm * 2 + 0.5); };
  EXPECT_EQ(length.on_grid(half_units), 1 + 1 - 0);
  EXPECT_DOUBLE_EQ(length.mm(), 0.5);
  GridLength other(1.0);
  other.minus(length);
  EXPECT_EQ(other.on_grid(half_units), 2 - 2);
}

}  // namespace
}  // namespace kestrow
