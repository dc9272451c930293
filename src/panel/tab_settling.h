#pragma once
// Tab settling: where each tab is cut into the board outline — two straight edges, or the arcs of a round
// edge — and how far its bridges reach. Decided once here; the writers cut what is recorded.

#include <optional>
#include <vector>

#include "geometry/outline.h"
#include "geometry/point.h"
#include "geometry/rect.h"
#include "layers/units.h"
#include "panel/panel_layout.h"
#include "panel/tabs.h"

namespace kestrow {

/// Records where a tab meets its lower and upper edges (file units) and how far its bridges reach from
/// there: to the facing edge of a neighbour one spacing away, or to a rail's inner edge.
void set_bridges(LayoutTab& tab, int32_t lower_edge, int32_t upper_edge, const Rect& envelope, int64_t spacing_x,
                 int64_t spacing_y);

/// How a tab at its position is cut into the outline: into the two distinct straight edges its gap spans,
/// else into the arcs both its gap's lines cross on both sides; nothing when neither.
std::optional<TabCut> tab_cut(const LayoutTab& tab, const Outline& outline, const Grid& grid);

/// What settling did to a tab beyond placing it where it was asked for.
struct TabChange {
  enum class Kind { Moved, Dropped };
  Kind kind = Kind::Moved;
  char axis = 'x';
  double position = 0.0;  // moved: the new position from the board's origin; dropped: the position it had
  bool no_edge = false;   // dropped: its gap spans no straight edge at all (else not two distinct ones)
};

/// The settled tabs and, in tab order, what was changed on the way.
struct TabSettling {
  std::vector<LayoutTab> tabs;
  std::vector<TabChange> changes;
};

/// Settles the set-up tabs against the outline (read from the snapped and merged profile, on `grid`): each
/// tab records the two distinct straight edges it crosses, or the arc stretches it cuts, and its bridge
/// lengths towards a neighbour and towards a rail. A default tab that does not cross two straight edges
/// moves to the nearest position where it does. Where no straight stretch takes a tab but its gap crosses
/// the outline's arcs on both sides, it is cut into the arcs, its edges taken at the chords between the
/// crossings. Any other tab is dropped.
TabSettling settle_tabs(const Outline& outline, const Grid& grid, const TabTable& tabs, double spacing_x,
                        double spacing_y, PointMM board_origin);

}  // namespace kestrow
