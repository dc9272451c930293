/*
 * Derives one board's edge flags from its place in the grid and from whether rails exist, with one
 * rule for each group of flags.
 */
#include "panel/board_edge_flags.h"

namespace kestrow {

BoardEdgeFlags board_edge_flags(int column, int row, int columns, int rows, double rail_x, double rail_y) {
  const bool side_rails = rail_x > 1e-6;
  const bool end_rails = rail_y > 1e-6;
  const bool first_column = column == 0;
  const bool last_column = column == columns - 1;
  const bool first_row = row == 0;
  const bool last_row = row == rows - 1;
  BoardEdgeFlags flags = 0;
  // Without side rails the first column has nothing to its left, so it neither cuts gaps nor draws
  // bridges there; for example, column 1 of 3 without rails gets BRIDGE_LEFT, GAP_LEFT and
  // GAP_RIGHT.
  if (!first_column || side_rails) flags |= BRIDGE_LEFT | GAP_LEFT;
  if (last_column && side_rails) flags |= BRIDGE_RIGHT | RAIL_RIGHT;
  if (!first_row || end_rails) flags |= BRIDGE_BOTTOM | GAP_BOTTOM;
  if (last_row && end_rails) flags |= BRIDGE_TOP | RAIL_TOP;
  if (!last_column || side_rails) flags |= GAP_RIGHT;
  if (!last_row || end_rails) flags |= GAP_TOP;
  if (first_column && side_rails) flags |= RAIL_LEFT;
  if (first_row && end_rails) flags |= RAIL_BOTTOM;
  return flags;
}

}  // namespace kestrow
