#include "panel/layout_notes.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// A panel from (0, 0) to (100, 60) with 5 mm bottom and top rails and a vertical cut line at x = 20; the
// note is 8 mm long and 2 mm high.
TEST(LayoutNotes, BesideTheLineOrMovedAlongTheRailOrLeftOut) {
  VcutAxes axes;
  axes.x = true;
  axes.note_height = 2.0;
  axes.note_stroke = 0.25;
  VcutNoteRoom room;
  room.end_rail = 5.0;
  room.low = {0.0, 0.0};
  room.high = {100.0, 60.0};
  room.length = 8.0;
  const std::vector<CutLine> lines = {{true, 20.0, 0.0, 60.0}};
  struct Case {
    const char* what;
    std::vector<RoundFeature> round;
    size_t placed;
    double bottom_pen;  // of the note on the bottom rail
  };
  const Case cases[] = {
      {"nothing in the way: right of the line, towards the middle", {}, 2, 20.5},
      {"a fiducial's opening on the bottom rail: that note moves on to keep 0.5 mm from it",
       {{{26.0, 2.5}, 1.5}},
       2,
       28.0},
      {"fiducials all along both rails: no note", {}, 0, 0.0},
  };
  for (const Case& c : cases) {
    LegendObstacles obstacles;
    obstacles.round = c.round;
    if (c.placed == 0) {
      for (double x = 1.0; x < 100.0; x += 3.0) {
        obstacles.round.push_back({{x, 2.5}, 1.0});
        obstacles.round.push_back({{x, 57.5}, 1.0});
      }
    }
    const VcutNotes notes = place_vcut_notes(lines, axes, room, obstacles);
    ASSERT_EQ(notes.notes.size(), c.placed) << c.what;
    EXPECT_EQ(notes.left_out, 2 - c.placed) << c.what;
    if (c.placed == 0) continue;
    EXPECT_NEAR(notes.notes[0].pen, c.bottom_pen, 0.051) << c.what;
    EXPECT_TRUE(notes.notes[0].along_x) << c.what;
    EXPECT_NEAR(notes.notes[1].pen, 20.5, 1e-9) << c.what;  // the top rail is free
  }
}

}  // namespace
}  // namespace kestrow
