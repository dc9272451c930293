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

// A default tab tries positions this far apart along its edge, besides those where straight edges end.
constexpr double kSearchStep = 0.25;
// The search tries every end against every straight edge; beyond this many it keeps to the even steps.
constexpr size_t kMostSegmentsForEnds = 4000;

SpanningEdges spanning_edges(const std::vector<Segment>& segments, const LayoutTab& tab, const Grid& grid) {
  return find_spanning_edges(segments, crossing_gap(tab, tab_gap(tab, grid)));
}

TabChange change_of(TabChange::Kind kind, char axis, double offset) {
  TabChange change;
  change.kind = kind;
  change.axis = axis;
  change.offset = offset;
  return change;
}

LayoutTab tab_at(LayoutTab tab, double position) {
  tab.position = position;
  return tab;
}

// Where the tab crosses its lower and upper side, across its edge (mm): at the gap's two lines.
struct SideCrossings {
  double lower[2];
  double upper[2];
};

SideCrossings side_crossings(const LayoutTab& tab, const TabCut& cut, const Outline& outline, const Grid& grid) {
  if (!cut.on_pieces) {
    const bool horizontal = tab.axis == 'x';
    const Segment& low = outline.segments[static_cast<size_t>(cut.lower_edge)];
    const Segment& high = outline.segments[static_cast<size_t>(cut.upper_edge)];
    const double l = grid.to_mm(horizontal ? low.y1 : low.x1);
    const double h = grid.to_mm(horizontal ? high.y1 : high.x1);
    return SideCrossings{{l, l}, {h, h}};
  }
  const Gap gap{tab.axis == 'x', 0, 0};
  const EdgeCrossings& c = cut.crossed;
  return SideCrossings{{grid.to_mm(across(gap, c.lower.at_lo.point)), grid.to_mm(across(gap, c.lower.at_hi.point))},
                       {grid.to_mm(across(gap, c.upper.at_lo.point)), grid.to_mm(across(gap, c.upper.at_hi.point))}};
}

// The stretches of board the tab's gap and bites take on its two sides, in the board's millimetres.
std::vector<KeepOut> keep_outs(const LayoutTab& tab, const TabCut& cut, const Outline& outline, const Grid& grid,
                               double reach) {
  const SideCrossings c = side_crossings(tab, cut, outline, grid);
  const double lo = tab.gap_start(), hi = tab.gap_end();
  const double low_min = std::min(c.lower[0], c.lower[1]), low_max = std::max(c.lower[0], c.lower[1]);
  const double up_min = std::min(c.upper[0], c.upper[1]), up_max = std::max(c.upper[0], c.upper[1]);
  if (tab.axis == 'x') return {KeepOut{lo, low_min, hi, low_max + reach}, KeepOut{lo, up_min - reach, hi, up_max}};
  return {KeepOut{low_min, lo, low_max + reach, hi}, KeepOut{up_min - reach, lo, up_max, hi}};
}

// The copper layer the tab at its cut comes too near, or -1.
int copper_near(const LayoutTab& tab, const TabCut& cut, const Outline& outline, const Grid& grid,
                const TabSurroundings& around) {
  if (!around.copper || around.copper->empty() || around.clearance <= 0.0) return -1;
  return layer_too_near(*around.copper, keep_outs(tab, cut, outline, grid, around.bite_reach), around.clearance);
}

// The positions a default tab tries, nearest to where it stands first (of two equally near, the lower):
// even steps along the edge, and where its gap's ends meet a straight edge's ends (and one file unit further
// in, as rounding the gap's ends may lose the edge by a unit), where a straight stretch begins to take it.
std::vector<double> positions_to_try(const LayoutTab& tab, const Outline& outline, const Grid& grid) {
  const bool horizontal = tab.axis == 'x';
  const double half = tab.span / 2;
  const double first = grid.to_mm(horizontal ? outline.envelope.xmin : outline.envelope.ymin) + half;
  const double last = grid.to_mm(horizontal ? outline.envelope.xmax : outline.envelope.ymax) - half;
  std::vector<double> tried = {tab.position};
  for (double step = kSearchStep; tab.position - step >= first || tab.position + step <= last; step += kSearchStep) {
    if (tab.position - step >= first) tried.push_back(tab.position - step);
    if (tab.position + step <= last) tried.push_back(tab.position + step);
  }
  if (outline.segments.size() <= kMostSegmentsForEnds) {
    const double unit_mm = grid.to_mm(1);
    for (const Segment& seg : outline.segments) {
      if (horizontal ? !seg.horizontal() : !seg.vertical()) continue;
      for (int32_t end : {horizontal ? seg.x1 : seg.y1, horizontal ? seg.x2 : seg.y2}) {
        const double e = grid.to_mm(end);
        for (double inside : {0.0, unit_mm}) {
          tried.push_back(e + half + inside);
          tried.push_back(e - half - inside);
        }
      }
    }
  }
  const double at = tab.position;
  std::stable_sort(tried.begin(), tried.end(), [at](double a, double b) {
    const double da = std::fabs(a - at), db = std::fabs(b - at);
    if (std::fabs(da - db) > 1e-9) return da < db;
    return a < b;
  });
  return tried;
}

// Where a default tab goes: the nearest position where two straight edges take it clear of copper, else
// where any pieces do, else (no stretch clear of copper) the nearest where a cut is made at all.
struct Placed {
  double position = 0.0;
  TabCut cut;
  bool clear = true;
};

std::optional<Placed> place_default(const LayoutTab& tab, const Outline& outline, const Grid& grid,
                                    const TabSurroundings& around) {
  const std::vector<double> tried = positions_to_try(tab, outline, grid);
  std::optional<Placed> nearest_cut;
  for (bool straight_only : {true, false}) {
    for (double position : tried) {
      LayoutTab moved = tab;
      moved.position = position;
      if (straight_only && !spanning_edges(outline.segments, moved, grid).two()) continue;
      std::optional<TabCut> cut = tab_cut(moved, outline, grid);
      if (!cut) continue;
      if (copper_near(moved, *cut, outline, grid, around) < 0) return Placed{position, std::move(*cut), true};
      if (!nearest_cut) nearest_cut = Placed{position, std::move(*cut), false};
    }
  }
  return nearest_cut;
}

// The bridges of a tab from where its cut meets the edges. On pieces the edge is taken where the chord
// between the two crossings lies: the mouse-bites stand there.
void record_cut(LayoutTab& tab, TabCut cut, const Outline& outline, const Grid& grid, int64_t sx, int64_t sy) {
  tab.cut = std::move(cut);
  const bool horizontal = tab.axis == 'x';
  if (tab.cut.on_pieces) {
    const Gap gap{horizontal, 0, 0};
    auto chord = [&](const GapSide& side) {
      return static_cast<int32_t>((int64_t{across(gap, side.at_lo.point)} + across(gap, side.at_hi.point)) / 2);
    };
    set_bridges(tab, chord(tab.cut.crossed.lower), chord(tab.cut.crossed.upper), outline.envelope, sx, sy);
  } else {
    const Segment& lowest = outline.segments[static_cast<size_t>(tab.cut.lower_edge)];
    const Segment& highest = outline.segments[static_cast<size_t>(tab.cut.upper_edge)];
    set_bridges(tab, horizontal ? lowest.y1 : lowest.x1, horizontal ? highest.y1 : highest.x1, outline.envelope, sx,
                sy);
  }
  // How far the edge rises along the gap, from the crossings at its two lines: the bites follow it.
  const SideCrossings c = side_crossings(tab, tab.cut, outline, grid);
  tab.lower_slope = tab.span > 0 ? (c.lower[1] - c.lower[0]) / tab.span : 0.0;
  tab.upper_slope = tab.span > 0 ? (c.upper[1] - c.upper[0]) / tab.span : 0.0;
}

// A straight edge that one tab cuts whole-edge fashion and another cuts at its pieces would be redrawn twice,
// each time with one tab's gap only: the first is cut at its pieces too, where that takes it.
void recut_shared_edges(std::vector<LayoutTab>& tabs, const Outline& outline, const Grid& grid, int64_t sx,
                        int64_t sy) {
  std::vector<size_t> cut_lines;
  for (const LayoutTab& tab : tabs) {
    if (!tab.cut.on_pieces) continue;
    for (const GapSide* side : {&tab.cut.crossed.lower, &tab.cut.crossed.upper}) {
      for (const EdgeCut& cut : side->cuts) {
        if (cut.line) cut_lines.push_back(outline.lines[static_cast<size_t>(cut.piece)].statement);
      }
    }
  }
  if (cut_lines.empty()) return;
  for (LayoutTab& tab : tabs) {
    if (tab.cut.on_pieces) continue;
    bool shared = false;
    for (int edge : {tab.cut.lower_edge, tab.cut.upper_edge}) {
      const size_t statement = outline.segments[static_cast<size_t>(edge)].statement;
      shared = shared || std::find(cut_lines.begin(), cut_lines.end(), statement) != cut_lines.end();
    }
    if (!shared) continue;
    TabCut cut;
    cut.crossed = find_edge_crossings(outline, crossing_gap(tab, tab_gap(tab, grid)));
    if (!cut.crossed.found) continue;
    cut.on_pieces = true;
    record_cut(tab, std::move(cut), outline, grid, sx, sy);
  }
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
  cut.crossed = find_edge_crossings(outline, crossing_gap(tab, tab_gap(tab, grid)));
  if (!cut.crossed.found) return std::nullopt;
  cut.on_pieces = true;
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

TabSettling settle_tabs(const Outline& outline, const Grid& grid, const TabTable& tabs, const TabSurroundings& around) {
  TabSettling settled;
  const int64_t sx = grid.to_file(around.spacing_x);
  const int64_t sy = grid.to_file(around.spacing_y);
  for (const TabSpec& wanted : tabs) {
    if (wanted.axis != 'x' && wanted.axis != 'y') continue;
    const bool horizontal = wanted.axis == 'x';
    const double origin = horizontal ? around.board_origin.x : around.board_origin.y;
    LayoutTab tab;
    tab.axis = wanted.axis;
    tab.position = origin + wanted.position;
    tab.span = wanted.span;
    tab.radius = wanted.radius;
    std::optional<TabCut> cut;
    int near = -1;
    if (wanted.by_default) {
      if (std::optional<Placed> placed = place_default(tab, outline, grid, around)) {
        const bool moved = std::fabs(placed->position - tab.position) > 1e-9;
        tab.position = placed->position;
        if (moved) {
          TabChange change = change_of(TabChange::Kind::Moved, tab.axis, tab.position - origin);
          // Copper moved it when its own place took a cut, but too near copper.
          const LayoutTab asked = tab_at(tab, origin + wanted.position);
          const std::optional<TabCut> there = tab_cut(asked, outline, grid);
          change.for_copper = there && copper_near(asked, *there, outline, grid, around) >= 0;
          change.straight = !placed->cut.on_pieces;
          settled.changes.push_back(change);
        }
        cut = std::move(placed->cut);
        if (!placed->clear) near = copper_near(tab, *cut, outline, grid, around);
      }
    } else {
      cut = tab_cut(tab, outline, grid);
      if (cut) near = copper_near(tab, *cut, outline, grid, around);
    }
    if (!cut) {
      TabChange dropped = change_of(TabChange::Kind::Dropped, tab.axis, wanted.position);
      dropped.no_edge = spanning_edges(outline.segments, tab, grid).lowest < 0;
      dropped.by_default = wanted.by_default;
      settled.changes.push_back(dropped);
      continue;
    }
    if (near >= 0) {
      TabChange change = change_of(TabChange::Kind::NearCopper, tab.axis, tab.position - origin);
      change.layer = (*around.copper)[static_cast<size_t>(near)].name;
      settled.changes.push_back(change);
    }
    record_cut(tab, std::move(*cut), outline, grid, sx, sy);
    // Where the tab meets the edges, measured from the board's origin: the mouse-bite rows stand there.
    const double across_origin = horizontal ? around.board_origin.y : around.board_origin.x;
    tab.lower_offset = grid.to_mm(tab.lower_edge) - across_origin;
    tab.upper_offset = grid.to_mm(tab.upper_edge) - across_origin;
    settled.tabs.push_back(std::move(tab));
  }
  recut_shared_edges(settled.tabs, outline, grid, sx, sy);
  // An axis asked for that keeps no tab: the message can tell where one would fit.
  for (char axis : {'x', 'y'}) {
    const auto on_axis = [axis](const auto& tab) { return tab.axis == axis; };
    if (std::none_of(tabs.begin(), tabs.end(), on_axis) ||
        std::any_of(settled.tabs.begin(), settled.tabs.end(), on_axis)) {
      continue;
    }
    const bool horizontal = axis == 'x';
    LayoutTab middle;
    middle.axis = axis;
    middle.span = tabs.front().span;
    middle.radius = tabs.front().radius;
    middle.position = grid.to_mm((int64_t{horizontal ? outline.envelope.xmin : outline.envelope.ymin} +
                                  (horizontal ? outline.envelope.xmax : outline.envelope.ymax)) /
                                 2);
    if (std::optional<Placed> placed = place_default(middle, outline, grid, around)) {
      (horizontal ? settled.fits_x : settled.fits_y) =
          placed->position - (horizontal ? around.board_origin.x : around.board_origin.y);
    }
  }
  return settled;
}

}  // namespace kestrow
