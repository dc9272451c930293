#pragma once
// A tab's gap in the integer coordinates of one Gerber layer.

#include <cstdint>

#include "geometry/crossings.h"
#include "layers/units.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// Where a tab's gap runs along the edge it cuts, and its mill radius, in a layer's file units.
struct TabGap {
  int64_t lo = 0;  // gap start: position - span / 2
  int64_t hi = 0;  // gap end: position + span / 2
  int64_t t = 0;   // fillet radius
};

/// The gap of `tab` in the file units of a layer with the given unit and decimals.
TabGap tab_gap(const LayoutTab& tab, Unit unit, int decimals);

/// The same gap as the outline's crossing searches take it: through horizontal edges for an 'x' tab.
inline Gap crossing_gap(const LayoutTab& tab, const TabGap& gap) { return Gap{tab.axis == 'x', gap.lo, gap.hi}; }

}  // namespace kestrow
