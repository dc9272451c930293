#pragma once
// Where a V-cut panel is scored: the cut lines, straight and from one outer edge of the panel to the
// opposite one, at every boundary between two boards and between a board and a rail.

#include <vector>

#include "geometry/cut_line.h"
#include "panel/board_edge_flags.h"

namespace kestrow {

/// What the cut lines follow from. On a cut axis the boards abut, so the pitch is the board size.
struct VcutPanel {
  bool cut_x = false;    // lines at X positions
  bool cut_y = false;    // lines at Y positions
  double board_x = 0.0;  // the lower-left corner of the board at column 0, row 0
  double board_y = 0.0;
  double board_w = 0.0;  // the board's width and height
  double board_h = 0.0;
  int columns = 1;
  int rows = 1;
  bool side_rails = false;        // left and right rails adjoin the outer columns
  bool bottom_top_rails = false;  // bottom and top rails adjoin the outer rows
  double left = 0.0;              // the panel's outer edges
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
};

/// Every cut line of the panel: the vertical ones by increasing x, then the horizontal ones by increasing
/// y. A board edge on the panel's outside (no rail beyond it) is no cut line.
std::vector<CutLine> vcut_lines(const VcutPanel& panel);

/// The edges of one board that lie on cut lines, as the GAP_ bits of its edge flags: every edge that
/// faces a neighbour or a rail across a cut axis. Straight outline draws along them are not routed.
BoardEdgeFlags scored_edges(BoardEdgeFlags flags, bool cut_x, bool cut_y);

}  // namespace kestrow
