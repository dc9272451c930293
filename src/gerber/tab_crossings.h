#pragma once
// Where each tab crosses the board outline: the straight edges its gap cuts, and how far its bridges reach.

#include <vector>

#include "gerber/profile.h"
#include "layers/layer_store.h"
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
SpanningEdges find_spanning_edges(const std::vector<ProfileSegment>& segments, const LayoutTab& tab, int unit,
                                  int decimals);

/// Settles the set-up tabs against the profile (already snapped and merged): each tab records the two
/// distinct straight edges it crosses and its bridge lengths towards a neighbour and towards a rail. A
/// default tab that does not cross two there moves to the nearest position where it does (in an information
/// line); any other tab that does not, and a default tab with nowhere to go, is reported and left out (so a
/// profile without straight axis-parallel draws keeps no tab).
std::vector<LayoutTab> settle_tab_crossings(const LayerFile& profile, const TabTable& tabs, double spacing_x,
                                            double spacing_y, PointMM board_origin);

}  // namespace kestrow
