#pragma once
// Where each tab crosses the board outline: the straight edges its gap cuts, and how far its bridges reach.

#include <vector>

#include "geometry/outline.h"
#include "geometry/rect.h"
#include "layers/layer_store.h"
#include "layers/units.h"
#include "panel/panel_layout.h"
#include "panel/tabs.h"

namespace kestrow {

/// Records where a tab meets its lower and upper edges (file units) and how far its bridges reach from
/// there: to the facing edge of a neighbour one spacing away, or to a rail's inner edge.
void set_bridges(LayoutTab& tab, int32_t lower_edge, int32_t upper_edge, const Rect& envelope, int64_t spacing_x,
                 int64_t spacing_y);

/// Settles the set-up tabs against the profile (already snapped and merged): each tab records the two
/// distinct straight edges it crosses and its bridge lengths towards a neighbour and towards a rail. A
/// default tab that does not cross two there moves to the nearest position where it does (in an information
/// line). Where no straight stretch takes a tab but its gap crosses the outline's arcs on both sides, it is
/// cut into the arcs, its edges taken at the chords between the crossings. Any other tab is reported and left
/// out.
std::vector<LayoutTab> settle_tab_crossings(const LayerFile& profile, const TabTable& tabs, double spacing_x,
                                            double spacing_y, PointMM board_origin);

}  // namespace kestrow
