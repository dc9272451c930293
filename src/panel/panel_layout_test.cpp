/*
 * Tests lay_out_panel on a worked 3 x 2 board, checking copy order, offsets, edge flags and frame
 * origin with and without rails. They also check that bridge_length chooses the rail or board
 * length by side and axis.
 */
#include "panel/panel_layout.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// The worked panel: a 50 x 30 mm board at (10, 20), 3 x 2, spacing 2, rails of 5.
PanelLayout worked_board() {
  PanelLayout g;
  g.board_origin = {10.0, 20.0};
  g.board_size = {50.0, 30.0};
  // Pitch is board size plus spacing 2; panel width 3 * 50 + 2 * 2 + 2 * (5 + 2) = 168, and height
  // 2 * 30 + 2 + 14 = 76.
  g.pitch = {52.0, 32.0};
  g.panel_size = {168.0, 76.0};
  return g;
}

TEST(PanelLayout, CopiesInOutputOrderWithTheirOffsetsAndEdges) {
  PanelSettings s;
  s.columns = 3;
  s.rows = 2;
  PanelLayout layout = worked_board();
  lay_out_panel(s, layout);
  ASSERT_EQ(layout.copies.size(), 6u);
  // Rows upward, and within a row the columns rightward: the order every layer writes its copies in.
  const int expected[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (size_t i = 0; i < 6; ++i) {
    const BoardCopy& copy = layout.copies[i];
    EXPECT_EQ(copy.column, expected[i][0]) << i;
    EXPECT_EQ(copy.row, expected[i][1]) << i;
    EXPECT_EQ(copy.offset.x, 52.0 * copy.column) << i;
    EXPECT_EQ(copy.offset.y, 32.0 * copy.row) << i;
    // Default settings give rails of 5 on both axes, so the flags are compared with that call.
    EXPECT_EQ(copy.flags, board_edge_flags(copy.column, copy.row, 3, 2, 5.0, 5.0)) << i;
  }
  // 7 is the default rail 5 plus spacing 2, taken off on each axis with a rail.
  EXPECT_EQ(layout.frame_origin.x, 10.0 - 7.0);
  EXPECT_EQ(layout.frame_origin.y, 20.0 - 7.0);
  EXPECT_EQ(layout.panel_size.x, 168.0);
}

TEST(PanelLayout, FrameOriginIsTheBoardOriginWithoutRails) {
  struct Case {
    double rail_x, rail_y;
    PointMM frame_origin;
  };
  // Spacing keeps its default 2: rail_x 5 moves x from 10 to 3, and rail_y 4 moves y from 20 to
  // 14.
  const Case cases[] = {{0.0, 0.0, {10.0, 20.0}}, {5.0, 0.0, {3.0, 20.0}}, {0.0, 4.0, {10.0, 14.0}}};
  for (const Case& c : cases) {
    PanelSettings s;
    s.rail_x = c.rail_x;
    s.rail_y = c.rail_y;
    PanelLayout layout = worked_board();
    lay_out_panel(s, layout);
    EXPECT_EQ(layout.frame_origin.x, c.frame_origin.x) << c.rail_x << ":" << c.rail_y;
    EXPECT_EQ(layout.frame_origin.y, c.frame_origin.y) << c.rail_x << ":" << c.rail_y;
  }
}

TEST(PanelLayout, BridgeReachesTheRailOnlyWhereTheEdgeFacesOne) {
  LayoutTab x_tab;
  x_tab.axis = 'x';
  x_tab.lower_bridge_to_board = 1;
  x_tab.lower_bridge_to_rail = 2;
  x_tab.upper_bridge_to_board = 3;
  x_tab.upper_bridge_to_rail = 4;
  LayoutTab y_tab = x_tab;
  y_tab.axis = 'y';
  EXPECT_EQ(bridge_length(x_tab, false, RAIL_BOTTOM), 2);
  // The lower side of an 'x' tab is the bottom edge; without RAIL_BOTTOM it takes the board length
  // 1.
  EXPECT_EQ(bridge_length(x_tab, false, RAIL_LEFT | RAIL_TOP), 1);
  EXPECT_EQ(bridge_length(x_tab, true, RAIL_TOP), 4);
  EXPECT_EQ(bridge_length(x_tab, true, RAIL_RIGHT), 3);
  EXPECT_EQ(bridge_length(y_tab, false, RAIL_LEFT), 2);
  // A 'y' tab's upper side checks RAIL_RIGHT, so RAIL_TOP alone yields the board length 3.
  EXPECT_EQ(bridge_length(y_tab, true, RAIL_TOP), 3);
  EXPECT_EQ(bridge_length(y_tab, true, RAIL_RIGHT), 4);
}

}  // namespace
}  // namespace kestrow
