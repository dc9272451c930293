#pragma once
// Where a tab's gap crosses a board outline: the straight edges that span it, or the arcs its two edge
// lines cross where the outline is round.

#include <cstdint>
#include <vector>

#include "geometry/outline.h"
#include "geometry/point.h"

namespace kestrow {

/// A gap taken out of an outline's edges: along x through horizontal edges (a tab on the bottom and top
/// edges), or along y through vertical ones, from `lo` to `hi` (file units).
struct Gap {
  bool horizontal = true;
  int64_t lo = 0;
  int64_t hi = 0;
};

/// The coordinate of a point across a gap: y for a gap through horizontal edges, x for vertical ones.
inline int32_t across(const Gap& gap, Point p) { return gap.horizontal ? p.y : p.x; }

/// The lowest and highest straight edges that span a gap whole (indices into the segment list, -1 when
/// there is none).
struct SpanningEdges {
  int lowest = -1;
  int highest = -1;

  /// Two distinct edges: the gap cuts the board on both sides.
  bool two() const { return lowest >= 0 && lowest != highest; }
};

/// The edges of the gap's direction that cover it from lo to hi; among equal heights the first in list
/// order wins.
SpanningEdges find_spanning_edges(const std::vector<Segment>& segments, const Gap& gap);

/// Where one of a gap's two edge lines meets an arc.
struct ArcPoint {
  int arc = -1;      // index into the arc list
  Point point;       // rounded to file units
  double param = 0;  // along the arc
};

/// A stretch of one arc that a gap takes out: from < to; a full circle's stretch may pass its start,
/// then `to` exceeds 2 pi.
struct ArcCut {
  int arc = -1;
  double from = 0;
  double to = 0;
  Point from_point;
  Point to_point;
};

/// One side of a gap on arcs (the lower or upper side): the crossings of its two edge lines (at lo and
/// at hi), and the stretches of arc it takes out.
struct ArcGapSide {
  ArcPoint at_lo;
  ArcPoint at_hi;
  std::vector<ArcCut> cuts;
};

/// Both sides of a gap on arcs; `found` only when each of the gap's edge lines meets the arcs at a lowest
/// and a highest point apart, and each side's two crossings lie on one arc or on two arcs that join.
struct ArcCrossings {
  bool found = false;
  ArcGapSide lower;
  ArcGapSide upper;
};

/// The arcs crossed by the lines at the gap's two ends (x = lo and x = hi for a gap through horizontal
/// edges), at their lowest and highest crossings. A line that only touches a circle does not cross it.
ArcCrossings find_arc_crossings(const std::vector<OutlineArc>& arcs, const Gap& gap);

}  // namespace kestrow
