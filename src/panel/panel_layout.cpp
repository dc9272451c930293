/*
 * Lays out the panel around a board whose origin, size, pitch and panel size are already in the
 * layout. lay_out_panel copies the grid and rail settings, moves the frame origin outward past
 * each present rail, and builds one copy per grid cell. It then places the frame's features and
 * V-cut lines from that frame. bridge_length picks one of a tab's four precomputed bridge lengths
 * from a copy's edge flags.
 */
#include "panel/panel_layout.h"

namespace kestrow {

void lay_out_panel(const PanelSettings& s, PanelLayout& layout) {
  layout.columns = s.columns;
  layout.rows = s.rows;
  layout.spacing_x = s.spacing_x;
  layout.spacing_y = s.spacing_y;
  layout.rail_x = s.rail_x;
  layout.rail_y = s.rail_y;
  // A rail lies one spacing beyond the outer boards.
  layout.frame_origin = layout.board_origin;
  // A rail counts only above kPresent; with board x 10, rail 5 and spacing 2, the frame starts at
  // 10 - 7 = 3.
  if (s.rail_x > kPresent) layout.frame_origin.x -= s.rail_x + s.spacing_x;
  if (s.rail_y > kPresent) layout.frame_origin.y -= s.rail_y + s.spacing_y;
  layout.copies.clear();
  // Rows form the outer loop, so copies come out rows upward and columns rightward within a row.
  for (int row = 0; row < s.rows; ++row) {
    for (int column = 0; column < s.columns; ++column) {
      BoardCopy copy;
      copy.column = column;
      copy.row = row;
      // Relies on layout.pitch having been measured beforehand; column 2 at pitch 52 gives offset
      // x 104.
      copy.offset = {column * layout.pitch.x, row * layout.pitch.y};
      copy.flags = board_edge_flags(column, row, s.columns, s.rows, s.rail_x, s.rail_y);
      copy.scored = scored_edges(copy.flags, s.vcut.x, s.vcut.y);
      layout.copies.push_back(copy);
    }
  }
  // Fiducials, rail copper and the stencil are placed from the frame origin, while tooling and
  // registration holes take the board origin.
  layout.fiducials = place_fiducials(s, layout.frame_origin, layout.panel_size);
  layout.tooling_holes = place_tooling_holes(s, layout.board_origin, layout.panel_size);
  layout.registration_holes = place_registration_holes(s, layout.board_origin, layout.panel_size);
  layout.rail_copper = place_rail_copper(s, layout.frame_origin, layout.panel_size);
  layout.stencil = place_stencil(s, layout.frame_origin, layout.panel_size);
  layout.cut_x = s.vcut.x;
  layout.cut_y = s.vcut.y;
  VcutPanel cut;
  cut.cut_x = s.vcut.x;
  cut.cut_y = s.vcut.y;
  cut.board_x = layout.board_origin.x;
  cut.board_y = layout.board_origin.y;
  cut.board_w = layout.board_size.x;
  cut.board_h = layout.board_size.y;
  cut.columns = s.columns;
  cut.rows = s.rows;
  cut.side_rails = layout.has_side_rails();
  cut.bottom_top_rails = layout.has_end_rails();
  // The V-cut box is the panel's outer rectangle: frame origin plus panel size.
  cut.left = layout.frame_origin.x;
  cut.bottom = layout.frame_origin.y;
  cut.right = cut.left + layout.panel_size.x;
  cut.top = cut.bottom + layout.panel_size.y;
  layout.cut_lines = vcut_lines(cut);
}

int32_t bridge_length(const LayoutTab& tab, bool upper, BoardEdgeFlags flags) {
  const bool horizontal = tab.axis == 'x';
  if (upper) {
    // An 'x' tab sits on the bottom and top edges, so its upper side faces the top rail; a 'y'
    // tab's upper side is its right edge.
    const bool rail = (flags & (horizontal ? RAIL_TOP : RAIL_RIGHT)) != 0;
    return rail ? tab.upper_bridge_to_rail : tab.upper_bridge_to_board;
  }
  const bool rail = (flags & (horizontal ? RAIL_BOTTOM : RAIL_LEFT)) != 0;
  return rail ? tab.lower_bridge_to_rail : tab.lower_bridge_to_board;
}

}  // namespace kestrow
