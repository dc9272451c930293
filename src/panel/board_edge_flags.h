#pragma once
// Which edges of one board of the grid face a neighbour or a rail, and so get tab gaps and bridges.

#include <cstdint>

namespace kestrow {

/// Bit set describing the surroundings of one board of the grid. Each bridge is drawn exactly once:
/// between two boards by the board to the right of or above the pair, towards a rail by the board next to
/// that rail.
using BoardEdgeFlags = uint32_t;

constexpr BoardEdgeFlags BRIDGE_LEFT = 0x001;    // this board draws the bridges of its left edge
constexpr BoardEdgeFlags BRIDGE_RIGHT = 0x002;   // ... of its right edge (towards the right rail)
constexpr BoardEdgeFlags BRIDGE_BOTTOM = 0x004;  // ... of its bottom edge
constexpr BoardEdgeFlags BRIDGE_TOP = 0x008;     // ... of its top edge (towards the top rail)
constexpr BoardEdgeFlags GAP_LEFT = 0x010;       // gaps are cut into the left edge
constexpr BoardEdgeFlags GAP_RIGHT = 0x020;
constexpr BoardEdgeFlags GAP_BOTTOM = 0x040;
constexpr BoardEdgeFlags GAP_TOP = 0x080;
constexpr BoardEdgeFlags RAIL_LEFT = 0x100;  // the left edge faces the left rail
constexpr BoardEdgeFlags RAIL_RIGHT = 0x200;
constexpr BoardEdgeFlags RAIL_TOP = 0x400;
constexpr BoardEdgeFlags RAIL_BOTTOM = 0x800;

/// The flags of the board at `column` (counted rightward from 0) and `row` (upward from 0) of a grid of
/// `columns` x `rows`; side rails exist when rail_x is above 1e-6 mm, bottom and top rails when rail_y is.
BoardEdgeFlags board_edge_flags(int column, int row, int columns, int rows, double rail_x, double rail_y);

}  // namespace kestrow
