#include "panel/board_edge_flags.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(BoardEdgeFlags, GridPositionsWithAndWithoutRails) {
  struct Case {
    int column, row, columns, rows;
    double rail_x, rail_y;
    BoardEdgeFlags expected;
  };
  const Case cases[] = {
      // A single board without rails faces nothing.
      {0, 0, 1, 1, 0, 0, 0},
      // A single board with all rails: gaps everywhere, draws every bridge, faces every rail.
      {0, 0, 1, 1, 5, 5, 0xFFF},
      // 3 x 2 without rails: the middle bottom board draws its left bridges only.
      {1, 0, 3, 2, 0, 0, BRIDGE_LEFT | GAP_LEFT | GAP_RIGHT | GAP_TOP},
      // ... the top right board: left and bottom bridges, no gaps towards the panel's outside.
      {2, 1, 3, 2, 0, 0, BRIDGE_LEFT | BRIDGE_BOTTOM | GAP_LEFT | GAP_BOTTOM},
      // Bottom and top rails only, first board of two columns.
      {0, 0, 2, 1, 0, 5, BRIDGE_BOTTOM | BRIDGE_TOP | GAP_RIGHT | GAP_BOTTOM | GAP_TOP | RAIL_TOP | RAIL_BOTTOM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(board_edge_flags(c.column, c.row, c.columns, c.rows, c.rail_x, c.rail_y), c.expected)
        << c.column << "," << c.row << " of " << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace kestrow
