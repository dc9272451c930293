#include "panel/panel_layout.h"

namespace kestrow {

PanelLayout lay_out_panel(const PanelSettings& s, const PanelGeometry& g) {
  PanelLayout layout;
  layout.columns = s.columns;
  layout.rows = s.rows;
  layout.board_origin = g.board_origin;
  layout.board_size = g.board_size;
  layout.pitch = g.pitch;
  layout.panel_size = g.panel_size;
  layout.spacing_x = s.spacing_x;
  layout.spacing_y = s.spacing_y;
  layout.rail_x = s.rail_x;
  layout.rail_y = s.rail_y;
  // A rail lies one spacing beyond the outer boards.
  layout.frame_origin = g.board_origin;
  if (s.rail_x > kPresent) layout.frame_origin.x -= s.rail_x + s.spacing_x;
  if (s.rail_y > kPresent) layout.frame_origin.y -= s.rail_y + s.spacing_y;
  for (int row = 0; row < s.rows; ++row) {
    for (int column = 0; column < s.columns; ++column) {
      BoardCopy copy;
      copy.column = column;
      copy.row = row;
      copy.offset = {column * g.pitch.x, row * g.pitch.y};
      copy.flags = board_edge_flags(column, row, s.columns, s.rows, s.rail_x, s.rail_y);
      layout.copies.push_back(copy);
    }
  }
  layout.fiducials = place_fiducials(s, layout.frame_origin, g.panel_size);
  layout.tooling_holes = place_tooling_holes(s, g.board_origin, g.panel_size);
  return layout;
}

int32_t bridge_length(const LayoutTab& tab, bool upper, BoardEdgeFlags flags) {
  const bool horizontal = tab.axis == 'x';
  if (upper) {
    const bool rail = (flags & (horizontal ? RAIL_TOP : RAIL_RIGHT)) != 0;
    return rail ? tab.upper_bridge_to_rail : tab.upper_bridge_to_board;
  }
  const bool rail = (flags & (horizontal ? RAIL_BOTTOM : RAIL_LEFT)) != 0;
  return rail ? tab.lower_bridge_to_rail : tab.lower_bridge_to_board;
}

}  // namespace kestrow
