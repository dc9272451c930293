#include "gerber/tab_crossings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "layers/report.h"
#include "gerber/gerber_file.h"
#include "gerber/tab_gap.h"
#include "layers/units.h"

namespace kestrow {

namespace {

int32_t clamp_to_int32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool is_horizontal(const ProfileSegment& s) { return s.y1 == s.y2; }
bool is_vertical(const ProfileSegment& s) { return s.x1 == s.x2; }

LayoutTab unsettled(const TabSpec& spec) {
  LayoutTab tab;
  tab.axis = spec.axis;
  tab.position = spec.position;
  tab.span = spec.span;
  tab.radius = spec.radius;
  return tab;
}

/// Records the edges and bridge lengths of one tab; false (after a message) when it crosses no two
/// distinct straight edges.
bool settle_tab(LayoutTab& tab, const std::vector<ProfileSegment>& segments, const BoardEnvelope& envelope,
                int64_t spacing_x, int64_t spacing_y, int unit, int decimals) {
  const bool horizontal = tab.axis == 'x';
  SpanningEdges edges = find_spanning_edges(segments, tab, unit, decimals);
  if (edges.lowest < 0 || edges.lowest == edges.highest) {
    const char* where = edges.lowest < 0 ? (horizontal ? "an edge (top & bottom)" : "an edge (left & right)")
                                         : "a unique edge";
    report(Error, "%s tab at %.2f mm does not fall on %s.", horizontal ? "Horizontal" : "Vertical", tab.position,
           where);
    return false;
  }
  const ProfileSegment& lowest = segments[static_cast<size_t>(edges.lowest)];
  const ProfileSegment& highest = segments[static_cast<size_t>(edges.highest)];
  tab.lower_edge = horizontal ? lowest.y1 : lowest.x1;
  tab.upper_edge = horizontal ? highest.y1 : highest.x1;
  const int64_t d_low = int64_t{tab.lower_edge} - (horizontal ? envelope.ymin : envelope.xmin);
  const int64_t d_up = int64_t{horizontal ? envelope.ymax : envelope.xmax} - tab.upper_edge;
  const int64_t s = horizontal ? spacing_y : spacing_x;
  // Between two boards a bridge reaches the facing edge of the neighbour (one board plus one spacing
  // away); towards a rail it ends at the rail's inner edge, one spacing beyond the envelope.
  tab.lower_bridge_to_rail = clamp_to_int32(d_low + s);
  tab.lower_bridge_to_board = clamp_to_int32(d_low + d_up + s);
  tab.upper_bridge_to_rail = clamp_to_int32(d_up + s);
  tab.upper_bridge_to_board = clamp_to_int32(d_low + d_up + s);
  return true;
}

}  // namespace

SpanningEdges find_spanning_edges(const std::vector<ProfileSegment>& segments, const LayoutTab& tab, int unit,
                                  int decimals) {
  const TabGap gap = tab_gap(tab, unit, decimals);
  SpanningEdges found;
  int32_t low = 0;
  int32_t high = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const ProfileSegment& s = segments[i];
    int32_t across;
    if (tab.axis == 'x') {
      if (!is_horizontal(s) || s.x1 > gap.lo || s.x2 < gap.hi) continue;
      across = s.y1;
    } else {
      if (!is_vertical(s) || s.y1 > gap.lo || s.y2 < gap.hi) continue;
      across = s.x1;
    }
    if (found.lowest < 0 || across < low) {
      found.lowest = static_cast<int>(i);
      low = across;
    }
    if (found.highest < 0 || across > high) {
      found.highest = static_cast<int>(i);
      high = across;
    }
  }
  return found;
}

std::vector<LayoutTab> settle_tab_crossings(const LayerFile& profile, const TabTable& tabs, double spacing_x,
                                            double spacing_y, PointMM board_origin) {
  std::vector<LayoutTab> settled;
  const int unit = gerber_unit(profile);
  const int decimals = gerber_decimals(profile);
  BoardEnvelope envelope{};
  const std::vector<ProfileSegment> segments =
      trace_envelope(profile, envelope) ? collect_segments(profile) : std::vector<ProfileSegment>{};
  for (const TabSpec& spec : tabs) {
    LayoutTab tab = unsettled(spec);
    if (!segments.empty() && (tab.axis == 'x' || tab.axis == 'y')) {
      const int64_t sx = mm_to_file_coord(spacing_x, unit, decimals);
      const int64_t sy = mm_to_file_coord(spacing_y, unit, decimals);
      if (!settle_tab(tab, segments, envelope, sx, sy, unit, decimals)) continue;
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
