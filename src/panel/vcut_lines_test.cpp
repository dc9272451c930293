#include "panel/vcut_lines.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// A 40 x 30 mm board at (10, 20), 3 columns and 2 rows.
VcutPanel panel(bool cut_x, bool cut_y, bool side_rails, bool bottom_top_rails) {
  VcutPanel p;
  p.cut_x = cut_x;
  p.cut_y = cut_y;
  p.board_x = 10;
  p.board_y = 20;
  p.board_w = 40;
  p.board_h = 30;
  p.columns = 3;
  p.rows = 2;
  p.side_rails = side_rails;
  p.bottom_top_rails = bottom_top_rails;
  p.left = side_rails ? 5 : 10;
  p.right = side_rails ? 135 : 130;
  p.bottom = bottom_top_rails ? 15 : 20;
  p.top = bottom_top_rails ? 85 : 80;
  return p;
}

std::string text(const std::vector<CutLine>& lines) {
  std::string s;
  char piece[80];
  for (const CutLine& l : lines) {
    std::snprintf(piece, sizeof piece, "%c%g:%g..%g ", l.vertical ? 'x' : 'y', l.at, l.from, l.to);
    s += piece;
  }
  return s;
}

TEST(VcutLines, AtEveryBoundaryBetweenBoardsAndRailsEdgeToEdge) {
  struct Case {
    VcutPanel panel;
    std::string lines;
  };
  const Case cases[] = {
      // Rails on all sides: the rail boundaries are cut too, and every line crosses the rails.
      {panel(true, true, true, true), "x10:15..85 x50:15..85 x90:15..85 x130:15..85 y20:5..135 y50:5..135 y80:5..135 "},
      // No rails: the outer board edges are the panel's outside, not cut lines.
      {panel(true, true, false, false), "x50:20..80 x90:20..80 y50:10..130 "},
      // One axis only; the rails of the other axis do not make lines.
      {panel(true, false, false, true), "x50:15..85 x90:15..85 "},
      {panel(false, true, true, false), "y50:5..135 "},
      {panel(false, false, true, true), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text(vcut_lines(c.panel)), c.lines);

  VcutPanel single = panel(true, true, false, false);
  single.columns = 1;
  single.rows = 1;
  EXPECT_EQ(text(vcut_lines(single)), "");
}

TEST(VcutLines, ScoredEdgesAreTheGapEdgesOfTheCutAxes) {
  const BoardEdgeFlags middle = board_edge_flags(1, 0, 3, 2, 0.0, 0.0);  // neighbours left, right, above
  EXPECT_EQ(scored_edges(middle, true, false), GAP_LEFT | GAP_RIGHT);
  EXPECT_EQ(scored_edges(middle, false, true), GAP_TOP);
  EXPECT_EQ(scored_edges(middle, true, true), GAP_LEFT | GAP_RIGHT | GAP_TOP);
  const BoardEdgeFlags corner = board_edge_flags(0, 0, 3, 2, 5.0, 0.0);  // the left rail, a neighbour right
  EXPECT_EQ(scored_edges(corner, true, true), GAP_LEFT | GAP_RIGHT | GAP_TOP);
  EXPECT_EQ(scored_edges(board_edge_flags(0, 0, 1, 1, 0.0, 0.0), true, true), 0u);
}

}  // namespace
}  // namespace kestrow
