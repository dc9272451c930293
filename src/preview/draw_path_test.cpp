#include "preview/draw_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

TEST(DrawPath, ArcsGoTheirWayAroundTheirCentre) {
  struct Case {
    PointMM start, end, offset;
    bool ccw, multi;
    PointMM centre;
    bool full;
    std::string path;
  };
  const Case cases[] = {
      // A quarter turn either way: the sweep flag tells the direction.
      {{1, 0}, {0, 1}, {-1, 0}, true, true, {0, 0}, false, "A1 1 0 0 1 0 1"},
      {{1, 0}, {0, -1}, {-1, 0}, false, true, {0, 0}, false, "A1 1 0 0 0 0 -1"},
      // Three quarters counterclockwise: two halves, through the point half way round.
      {{1, 0}, {0, -1}, {-1, 0}, true, true, {0, 0}, false, "A1 1 0 0 1 -0.7071 0.7071A1 1 0 0 1 0 -1"},
      // An arc that ends where it starts is a full circle in multi-quadrant mode.
      {{1, 0}, {1, 0}, {-1, 0}, true, true, {0, 0}, true, "A1 1 0 0 1 -1 0A1 1 0 0 1 1 0"},
      // Single quadrant: unsigned offsets, the centre that makes at most a quarter turn.
      {{1, 0}, {0, 1}, {1, 0}, true, false, {0, 0}, false, "A1 1 0 0 1 0 1"},
      {{0, 1}, {1, 0}, {0, 1}, false, false, {0, 0}, false, "A1 1 0 0 0 1 0"},
  };
  for (const Case& c : cases) {
    ArcPath arc = arc_path(c.start, c.end, c.offset, c.ccw, c.multi);
    EXPECT_NEAR(arc.centre.x, c.centre.x, 1e-9) << c.path;
    EXPECT_NEAR(arc.centre.y, c.centre.y, 1e-9) << c.path;
    EXPECT_EQ(arc.full, c.full) << c.path;
    EXPECT_EQ(arc.path, c.path);
  }
}

TEST(DrawPath, ARectangleSweptAlongALineCoversItsHull) {
  // Along an axis: the two end rectangles merge into one.
  EXPECT_EQ(swept_rectangle_path({0, 0}, {10, 0}, 2, 1), "M-1 -0.5L11 -0.5L11 0.5L-1 0.5Z");
  // Diagonally: six corners, the two inner ones left out.
  EXPECT_EQ(swept_rectangle_path({0, 0}, {10, 10}, 2, 2), "M-1 -1L1 -1L11 9L11 11L9 11L-1 1Z");
  // Not moving at all: the rectangle itself.
  EXPECT_EQ(swept_rectangle_path({5, 5}, {5, 5}, 2, 4), "M4 3L6 3L6 7L4 7Z");
}

}  // namespace
}  // namespace kestrow::preview
