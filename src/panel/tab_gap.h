#pragma once
// A tab's gap on the grid of the profile layer.

#include <cstdint>

#include "geometry/crossings.h"
#include "layers/units.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// Where a tab's gap runs along the edge it cuts, and its mill radius, on a layer's grid.
struct TabGap {
  int64_t lo = 0;  // gap start: position - span / 2
  int64_t hi = 0;  // gap end: position + span / 2
  int64_t t = 0;   // fillet radius
};

/// The gap of `tab` on the given grid.
TabGap tab_gap(const LayoutTab& tab, const Grid& grid);

/// The same gap as the outline's crossing searches take it: through horizontal edges for an 'x' tab.
inline Gap crossing_gap(const LayoutTab& tab, const TabGap& gap) { return Gap{tab.axis == 'x', gap.lo, gap.hi}; }

}  // namespace kestrow
