#include "gerber/tab_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/crossings.h"
#include "gerber/gerber_file.h"
#include "gerber/outline_reader.h"
#include "gerber/tab_gap.h"
#include "layers/report.h"
#include "layers/units.h"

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

SpanningEdges spanning_edges(const std::vector<Segment>& segments, const LayoutTab& tab, Unit unit, int decimals) {
  return find_spanning_edges(segments, crossing_gap(tab, tab_gap(tab, unit, decimals)));
}

// The position nearest to the tab's own where its gap crosses two distinct straight edges, or none. Whether
// it does changes only where the gap's ends pass a straight edge's ends, so those positions, and the same one
// file unit further in (rounding the gap's ends may lose the edge by a unit), are all that need trying.
std::optional<double> nearest_fitting_position(const std::vector<Segment>& segments, const LayoutTab& tab, Unit unit,
                                               int decimals) {
  constexpr size_t kMostSegments = 4000;  // the search tries every end against every edge
  if (segments.size() > kMostSegments) return std::nullopt;
  const bool horizontal = tab.axis == 'x';
  const double half = tab.span / 2;
  const double unit_mm = file_coord_to_mm(1, unit, decimals);
  std::optional<double> best;
  auto consider = [&](double position) {
    LayoutTab moved = tab;
    moved.position = position;
    if (!spanning_edges(segments, moved, unit, decimals).two()) return;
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
      const double e = file_coord_to_mm(end, unit, decimals);
      for (double inside : {0.0, unit_mm}) {
        consider(e + half + inside);
        consider(e - half - inside);
      }
    }
  }
  return best;
}

/// Records the edges and bridge lengths of one tab; false (after a message) when it crosses no two
/// distinct straight edges and no arcs on both sides. A tab the program placed itself (the middle of the
/// edge) that does not fit there first moves to the nearest position where it does: the user did not ask
/// for that spot.
bool settle_tab(LayoutTab& tab, bool by_default, const Outline& outline, int64_t spacing_x, int64_t spacing_y,
                PointMM board_origin, Unit unit, int decimals) {
  const std::vector<Segment>& segments = outline.segments;
  const Rect& envelope = outline.envelope;
  const bool horizontal = tab.axis == 'x';
  SpanningEdges edges = spanning_edges(segments, tab, unit, decimals);
  // A round edge takes the tab only where no straight stretch does: straight edges are cut as they always
  // were, so the outlines that had tabs keep them where they were.
  const bool straight_nearby = edges.two() || (by_default && nearest_fitting_position(segments, tab, unit, decimals));
  if (!straight_nearby) {
    const Gap gap = crossing_gap(tab, tab_gap(tab, unit, decimals));
    const ArcCrossings on_arcs = find_arc_crossings(outline.arcs, gap);
    if (on_arcs.found) {
      // The edge is taken where the chord between the two crossings lies: the mouse-bites stand there.
      auto chord = [&](const ArcGapSide& side) {
        return static_cast<int32_t>((int64_t{across(gap, side.at_lo.point)} + across(gap, side.at_hi.point)) / 2);
      };
      set_bridges(tab, chord(on_arcs.lower), chord(on_arcs.upper), envelope, spacing_x, spacing_y);
      return true;
    }
  }
  if (!edges.two() && by_default) {
    if (std::optional<double> moved = nearest_fitting_position(segments, tab, unit, decimals)) {
      tab.position = *moved;
      report(Info, "Default %s tab moved to %.2f mm, the nearest straight stretch of the edge that takes it.",
             horizontal ? "horizontal" : "vertical", tab.position - (horizontal ? board_origin.x : board_origin.y));
      edges = spanning_edges(segments, tab, unit, decimals);
    }
  }
  if (!edges.two()) {
    const char* where =
        edges.lowest < 0 ? (horizontal ? "an edge (top & bottom)" : "an edge (left & right)") : "a unique edge";
    report(Error, "%s tab at %.2f mm does not fall on %s.", horizontal ? "Horizontal" : "Vertical", tab.position,
           where);
    return false;
  }
  const Segment& lowest = segments[static_cast<size_t>(edges.lowest)];
  const Segment& highest = segments[static_cast<size_t>(edges.highest)];
  set_bridges(tab, horizontal ? lowest.y1 : lowest.x1, horizontal ? highest.y1 : highest.x1, envelope, spacing_x,
              spacing_y);
  return true;
}

}  // namespace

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

std::vector<LayoutTab> settle_tab_crossings(const LayerFile& profile, const TabTable& tabs, double spacing_x,
                                            double spacing_y, PointMM board_origin) {
  std::vector<LayoutTab> settled;
  const Unit unit = gerber_unit(profile);
  const int decimals = gerber_decimals(profile);
  const Outline outline = read_outline(profile);
  const int64_t sx = mm_to_file_coord(spacing_x, unit, decimals);
  const int64_t sy = mm_to_file_coord(spacing_y, unit, decimals);
  for (const TabSpec& wanted : tabs) {
    LayoutTab tab = as_placed(wanted);
    if (tab.axis == 'x' || tab.axis == 'y') {
      if (!settle_tab(tab, wanted.by_default, outline, sx, sy, board_origin, unit, decimals)) continue;
    }
    // Where the tab meets the edges, measured from the board's origin: the mouse-bite rows stand there.
    const double origin = tab.axis == 'x' ? board_origin.y : board_origin.x;
    tab.lower_offset = file_coord_to_mm(tab.lower_edge, unit, decimals) - origin;
    tab.upper_offset = file_coord_to_mm(tab.upper_edge, unit, decimals) - origin;
    settled.push_back(tab);
  }
  return settled;
}

}  // namespace kestrow
