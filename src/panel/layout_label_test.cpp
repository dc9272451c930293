#include "panel/layout_label.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(LayoutLabel, CentredOnItsRailAndTurnedToReadFromOutside) {
  struct Case {
    Edge edge;
    bool along_x;
    double scale, baseline, pen, rail;
  } cases[] = {
      // A 100 x 80 mm panel with 5 mm rails; 3 mm text 2 em long (6 mm) whose baseline lies 0.4 em (1.2 mm)
      // outward of the rail's centre line.
      {Edge::Bottom, true, 3.0, 2.5 - 1.2, 47.0, 100.0},
      {Edge::Top, true, -3.0, 80.0 - (2.5 - 1.2), 53.0, 100.0},
      {Edge::Left, false, -3.0, 2.5 - 1.2, 43.0, 80.0},
      {Edge::Right, false, 3.0, 100.0 - (2.5 - 1.2), 37.0, 80.0},
  };
  for (const Case& c : cases) {
    LabelSpec label{c.edge, "  AB", 3.0, 0.375};
    const LabelPlace place = place_label(label, {0.0, 0.0}, {100.0, 80.0}, 5.0, 5.0, 2.0, -0.4);
    EXPECT_EQ(place.edge, c.edge);
    EXPECT_EQ(place.text, "AB");
    EXPECT_EQ(place.along_x, c.along_x) << static_cast<int>(c.edge);
    EXPECT_DOUBLE_EQ(place.scale, c.scale) << static_cast<int>(c.edge);
    EXPECT_DOUBLE_EQ(place.baseline, c.baseline) << static_cast<int>(c.edge);
    EXPECT_DOUBLE_EQ(place.pen, c.pen) << static_cast<int>(c.edge);
    EXPECT_EQ(place.stroke, 0.375);
    // What the set-up compares to refuse a text longer than its rail.
    EXPECT_DOUBLE_EQ(place.length, 6.0);
    EXPECT_EQ(rail_length(c.edge, {100.0, 80.0}), c.rail) << static_cast<int>(c.edge);
  }
  // No label without an edge, or for a text without width.
  EXPECT_EQ(place_label(LabelSpec{Edge::None, "AB", 3.0, 0.375}, {}, {100.0, 80.0}, 5.0, 5.0, 2.0, -0.4).edge,
            Edge::None);
  EXPECT_EQ(place_label(LabelSpec{Edge::Bottom, "  ", 3.0, 0.375}, {}, {100.0, 80.0}, 5.0, 5.0, 0.0, -0.4).edge,
            Edge::None);
}

}  // namespace
}  // namespace kestrow
