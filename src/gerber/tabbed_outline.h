#pragma once
// One board's routed outline in the panel: the profile with a gap at every tab on each edge that faces a
// neighbour or a rail, and the two filleted sides of every bridge this board is responsible for.

#include <cstdint>
#include <vector>

#include "panel/tabs.h"
#include "panel/board_edge_flags.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Where a tab's gap runs along the edge it cuts, and its mill radius, in a layer's file units.
struct TabGap {
  int64_t lo = 0;  // gap start: position - span / 2
  int64_t hi = 0;  // gap end: position + span / 2
  int64_t t = 0;   // fillet radius
};

/// The gap of `tab` in the file units of a layer with the given unit and decimals.
TabGap tab_gap(const TabSpec& tab, int unit, int decimals);

/// Replaces `profile.lines` by the tabbed outline of one board of the grid, built from `saved` (the
/// profile's own statements, equal to profile.lines when called; the caller keeps them and puts them back
/// after the copy). Finds the two edges each tab crosses and records them and the bridge lengths in the
/// tab table; a tab that does not cross two distinct straight edges is reported and deleted from the
/// table for the rest of the run. New statement texts live in the profile's arena. Returns 1, or 0 with
/// the layer untouched when the profile has no straight axis-parallel draw.
int build_tabbed_outline(LayerFile& profile, const std::vector<LayerLine>& saved, TabTable& tabs,
                         double spacing_x, double spacing_y, BoardEdgeFlags flags);

}  // namespace kestrow
