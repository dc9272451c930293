#pragma once
// One board's routed outline in the panel: the profile with a gap at every tab on each edge that faces a
// neighbour or a rail, and the two filleted sides of every bridge this board is responsible for.

#include <vector>

#include "geometry/outline.h"
#include "layers/layer_store.h"
#include "layers/units.h"
#include "panel/board_edge_flags.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// The tabbed outline of one board of the grid with the given flags, as a file of its own: the profile's
/// header, then its body with the edges the settled `tabs` are cut into (as recorded in each tab's cut, on
/// `outline`, read from this profile on its `grid`) redrawn in pieces around their gaps, with the bridges of
/// this board, then "M02*". Its statements point into the profile or into its own arena, so it lives no
/// longer than the profile. A profile without straight axis-parallel draws or arcs comes back as it is. The straight
/// draws along the envelope edges named in `scored` (GAP_ bits: the edges on V-cut lines) become moves: the cut line is
/// drawn whole by the panel, and nothing may be routed where the board must stay whole.
LayerFile build_tabbed_outline(const LayerFile& profile, const Outline& outline, const Grid& grid,
                               const std::vector<LayoutTab>& tabs, BoardEdgeFlags flags, BoardEdgeFlags scored = 0);

}  // namespace kestrow
