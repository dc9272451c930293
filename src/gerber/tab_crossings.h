#pragma once
// Where each tab crosses the board outline: the straight edges its gap cuts, and how far its bridges reach.

#include <vector>

#include "gerber/board_envelope.h"
#include "gerber/profile.h"
#include "layers/layer_store.h"
#include "layers/units.h"
#include "panel/panel_layout.h"
#include "panel/tabs.h"

namespace kestrow {

/// The lowest and highest straight edges that span a tab's whole gap (indices into the segment list, -1
/// when there is none).
struct SpanningEdges {
  int lowest = -1;
  int highest = -1;
};

/// For an 'x' tab the horizontal segments covering its gap in X, for a 'y' tab the vertical ones covering it
/// in Y; among equal heights the first in list order wins. The gap is taken in the profile's units.
SpanningEdges find_spanning_edges(const std::vector<ProfileSegment>& segments, const LayoutTab& tab, Unit unit,
                                  int decimals);

/// Records where a tab meets its lower and upper edges (file units) and how far its bridges reach from
/// there: to the facing edge of a neighbour one spacing away, or to a rail's inner edge.
void set_bridges(LayoutTab& tab, int32_t lower_edge, int32_t upper_edge, const BoardEnvelope& envelope,
                 int64_t spacing_x, int64_t spacing_y);

/// Settles the set-up tabs against the profile (already snapped and merged): each tab records the two
/// distinct straight edges it crosses and its bridge lengths towards a neighbour and towards a rail. A
/// default tab that does not cross two there moves to the nearest position where it does (in an information
/// line). Where no straight stretch takes a tab but its gap crosses the outline's arcs on both sides, it is
/// cut into the arcs, its edges taken at the chords between the crossings. Any other tab is reported and left
/// out.
std::vector<LayoutTab> settle_tab_crossings(const LayerFile& profile, const TabTable& tabs, double spacing_x,
                                            double spacing_y, PointMM board_origin);

}  // namespace kestrow
