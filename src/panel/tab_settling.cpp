#include "panel/tab_settling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/crossings.h"
#include "panel/tab_gap.h"

namespace kestrow {

namespace {

int32_t clamp_to_int32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The tab as the options place it, before any edge is found for it.
LayoutTab as_placed(const TabSpec& placed) {
  LayoutTab tab;
  tab.axis = placed.axis;
  tab.position = placed.position;
  tab.span = placed.span;
  tab.radius = placed.radius;
  return tab;
}

SpanningEdges spanning_edges(const std::vector<Segment>& segments, const LayoutTab& tab, const Grid& grid) {
  return find_spanning_edges(segments, crossing_gap(tab, tab_gap(tab, grid)));
}

// The position nearest to the tab's own where its gap crosses two distinct straight edges, or none. Whether
// it does changes only where the gap's ends pass a straight edge's ends, so those positions, and the same one
// file unit further in (rounding the gap's ends may lose the edge by a unit), are all that need trying.
std::optional<double> nearest_fitting_position(const std::vector<Segment>& segments, const LayoutTab& tab,
                                               const Grid& grid) {
  constexpr size_t kMostSegments = 4000;  // the search tries every end against every edge
  if (segments.size() > kMostSegments) return std::nullopt;
  const bool horizontal = tab.axis == 'x';
  const double half = tab.span / 2;
  const double unit_mm = grid.to_mm(1);
  std::optional<double> best;
  auto consider = [&](double position) {
    LayoutTab moved = tab;
    moved.position = position;
    if (!spanning_edges(segments, moved, grid).two()) return;
    const double distance = std::fabs(position - tab.position);
    const double best_distance = best ? std::fabs(*best - tab.position) : 0.0;
    // Of two equally near, the lower one, whatever order the outline is drawn in.
    if (!best || distance < best_distance - 1e-9 || (distance < best_distance + 1e-9 && position < *best)) {
      best = position;
    }
  };
  for (const Segment& seg : segments) {
    if (horizontal ? !seg.horizontal() : !seg.vertical()) continue;
    for (int32_t end : {horizontal ? seg.x1 : seg.y1, horizontal ? seg.x2 : seg.y2}) {
      const double e = grid.to_mm(end);
      for (double inside : {0.0, unit_mm}) {
        consider(e + half + inside);
        consider(e - half - inside);
      }
    }
  }
  return best;
}

/// Records the cut, edges and bridge lengths of one tab; false (with the change in `changes`) when it
/// crosses no two distinct straight edges and no arcs on both sides. A tab the program placed itself (the
/// middle of the edge) that does not cross two straight edges first moves to the nearest position where it
/// does: the user did not ask for that spot. A round edge takes a tab only where no straight stretch does:
/// straight edges are cut as they always were, so the outlines that had tabs keep them where they were.
bool settle_tab(LayoutTab& tab, bool by_default, const Outline& outline, const Grid& grid, int64_t spacing_x,
                int64_t spacing_y, PointMM board_origin, std::vector<TabChange>& changes) {
  const bool horizontal = tab.axis == 'x';
  if (by_default && !spanning_edges(outline.segments, tab, grid).two()) {
    if (std::optional<double> moved = nearest_fitting_position(outline.segments, tab, grid)) {
      tab.position = *moved;
      changes.push_back(TabChange{TabChange::Kind::Moved, tab.axis,
                                  tab.position - (horizontal ? board_origin.x : board_origin.y), false});
    }
  }
  std::optional<TabCut> cut = tab_cut(tab, outline, grid);
  if (!cut) {
    const bool no_edge = spanning_edges(outline.segments, tab, grid).lowest < 0;
    changes.push_back(TabChange{TabChange::Kind::Dropped, tab.axis, tab.position, no_edge});
    return false;
  }
  tab.cut = std::move(*cut);
  if (tab.cut.on_arcs) {
    // The edge is taken where the chord between the two crossings lies: the mouse-bites stand there.
    const Gap gap = crossing_gap(tab, tab_gap(tab, grid));
    auto chord = [&](const ArcGapSide& side) {
      return static_cast<int32_t>((int64_t{across(gap, side.at_lo.point)} + across(gap, side.at_hi.point)) / 2);
    };
    set_bridges(tab, chord(tab.cut.arcs.lower), chord(tab.cut.arcs.upper), outline.envelope, spacing_x, spacing_y);
    return true;
  }
  const Segment& lowest = outline.segments[static_cast<size_t>(tab.cut.lower_edge)];
  const Segment& highest = outline.segments[static_cast<size_t>(tab.cut.upper_edge)];
  set_bridges(tab, horizontal ? lowest.y1 : lowest.x1, horizontal ? highest.y1 : highest.x1, outline.envelope,
              spacing_x, spacing_y);
  return true;
}

}  // namespace

std::optional<TabCut> tab_cut(const LayoutTab& tab, const Outline& outline, const Grid& grid) {
  TabCut cut;
  const SpanningEdges edges = spanning_edges(outline.segments, tab, grid);
  if (edges.two()) {
    cut.lower_edge = edges.lowest;
    cut.upper_edge = edges.highest;
    return cut;
  }
  cut.arcs = find_arc_crossings(outline.arcs, crossing_gap(tab, tab_gap(tab, grid)));
  if (!cut.arcs.found) return std::nullopt;
  cut.on_arcs = true;
  return cut;
}

void set_bridges(LayoutTab& tab, int32_t lower_edge, int32_t upper_edge, const Rect& envelope, int64_t spacing_x,
                 int64_t spacing_y) {
  const bool horizontal = tab.axis == 'x';
  tab.lower_edge = lower_edge;
  tab.upper_edge = upper_edge;
  const int64_t d_low = int64_t{tab.lower_edge} - (horizontal ? envelope.ymin : envelope.xmin);
  const int64_t d_up = int64_t{horizontal ? envelope.ymax : envelope.xmax} - tab.upper_edge;
  const int64_t s = horizontal ? spacing_y : spacing_x;
  // Between two boards a bridge reaches the facing edge of the neighbour (one board plus one spacing
  // away); towards a rail it ends at the rail's inner edge, one spacing beyond the envelope.
  tab.lower_bridge_to_rail = clamp_to_int32(d_low + s);
  tab.lower_bridge_to_board = clamp_to_int32(d_low + d_up + s);
  tab.upper_bridge_to_rail = clamp_to_int32(d_up + s);
  tab.upper_bridge_to_board = clamp_to_int32(d_low + d_up + s);
}

TabSettling settle_tabs(const Outline& outline, const Grid& grid, const TabTable& tabs, double spacing_x,
                        double spacing_y, PointMM board_origin) {
  TabSettling settled;
  const int64_t sx = grid.to_file(spacing_x);
  const int64_t sy = grid.to_file(spacing_y);
  for (const TabSpec& wanted : tabs) {
    LayoutTab tab = as_placed(wanted);
    if (tab.axis == 'x' || tab.axis == 'y') {
      if (!settle_tab(tab, wanted.by_default, outline, grid, sx, sy, board_origin, settled.changes)) continue;
    }
    // Where the tab meets the edges, measured from the board's origin: the mouse-bite rows stand there.
    const double origin = tab.axis == 'x' ? board_origin.y : board_origin.x;
    tab.lower_offset = grid.to_mm(tab.lower_edge) - origin;
    tab.upper_offset = grid.to_mm(tab.upper_edge) - origin;
    settled.tabs.push_back(std::move(tab));
  }
  return settled;
}

}  // namespace kestrow
