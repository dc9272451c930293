/*
 * Turns a V-cut panel's grid of abutting boards into its score lines, each running across the
 * panel's full outer extent, and picks the board edges that lie on those lines.
 */
#include "panel/vcut_lines.h"

namespace kestrow {

std::vector<CutLine> vcut_lines(const VcutPanel& p) {
  std::vector<CutLine> lines;
  if (p.cut_x && p.columns >= 1) {
    // Without rails, boundaries 0 and columns are the panel's outside, so only the inner ones are
    // cut: 3 columns give k = 1 and 2, and with rails k = 0 to 3.
    const int first = p.side_rails ? 0 : 1;
    const int last = p.side_rails ? p.columns : p.columns - 1;
    for (int k = first; k <= last; ++k) lines.push_back({true, p.board_x + k * p.board_w, p.bottom, p.top});
  }
  if (p.cut_y && p.rows >= 1) {
    const int first = p.bottom_top_rails ? 0 : 1;
    const int last = p.bottom_top_rails ? p.rows : p.rows - 1;
    for (int k = first; k <= last; ++k) lines.push_back({false, p.board_y + k * p.board_h, p.left, p.right});
  }
  return lines;
}

BoardEdgeFlags scored_edges(BoardEdgeFlags flags, bool cut_x, bool cut_y) {
  BoardEdgeFlags scored = 0;
  if (cut_x) scored |= flags & (GAP_LEFT | GAP_RIGHT);
  if (cut_y) scored |= flags & (GAP_BOTTOM | GAP_TOP);
  return scored;
}

}  // namespace kestrow
