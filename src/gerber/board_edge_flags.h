#pragma once
// Which edges of one board of the grid face a neighbour or a rail, and so get tab gaps.

#include <cstdint>

namespace kestrow {

/// Bit set describing the surroundings of one board of the grid (the bits are defined with
/// board_edge_flags in tabbed_outline.h).
using BoardEdgeFlags = uint32_t;

}  // namespace kestrow
