#pragma once
// Where a tab's gap crosses a board outline: the straight axis-parallel edges that span it, or the pieces
// (arcs and lines of any direction) its two edge lines cross.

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

/// Where one of a gap's two edge lines meets the outline: on an arc, or on a straight line of any direction.
struct EdgePoint {
  int piece = -1;  // index into the outline's arcs, or into its lines when `line`
  bool line = false;
  Point point;       // rounded to file units
  double param = 0;  // along the piece: radians along an arc, the fraction of a line from its start
};

/// A stretch of one piece that a gap takes out: from < to; a full circle's stretch may pass its start, then
/// `to` exceeds 2 pi.
struct EdgeCut {
  int piece = -1;
  bool line = false;
  double from = 0;
  double to = 0;
  Point from_point;
  Point to_point;
};

/// One side of a gap (the lower or upper side): the crossings of its two edge lines (at lo and at hi), and
/// the stretches of the outline between them that it takes out.
struct GapSide {
  EdgePoint at_lo;
  EdgePoint at_hi;
  std::vector<EdgeCut> cuts;
};

/// Both sides of a gap; `found` only when each of the gap's edge lines meets the outline at a lowest and a
/// highest point apart, and on each side the outline runs from the one crossing to the other within the
/// gap's width: on one piece, or through pieces joined end to end.
struct EdgeCrossings {
  bool found = false;
  GapSide lower;
  GapSide upper;
};

/// The outline crossed by the lines at the gap's two ends (x = lo and x = hi for a gap through horizontal
/// edges), at their lowest and highest crossings, whatever the direction of the edges there: arcs and
/// straight lines at any angle. A line that only touches a circle does not cross it; a piece lying along a
/// gap line is met through the pieces it joins.
EdgeCrossings find_edge_crossings(const Outline& outline, const Gap& gap);

}  // namespace kestrow
