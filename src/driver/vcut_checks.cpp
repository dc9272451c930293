/*
 * Checks a V-cut panel after layout and warns through report. check_vcut_panel first warns about a
 * panel below the minimum size. It then collects the board edges that lie on cut lines. Only if
 * there are such edges does it check each copper layer's clearance to them, and whether the traced
 * outline runs straight along them.
 */
#include "driver/vcut_checks.h"

#include <vector>

#include "geometry/outline.h"
#include "gerber/copper_clearance.h"
#include "gerber/gerber_file.h"
#include "gerber/outline_reader.h"
#include "layers/report.h"
#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/units.h"

namespace kestrow {

namespace {

/// The board edges that lie on cut lines: at X positions when the columns are cut and the board has a
/// neighbour or a rail across them, likewise at Y positions.
std::vector<CutLine> scored_board_edges(const PanelSettings& s, const PanelLayout& g) {
  std::vector<CutLine> edges;
  // Each cut axis adds two lines, one at the board's low edge and one at its high edge, spanning
  // the board's other extent. A single column with no rail wider than kPresent adds none, even
  // with V-cuts in X.
  if (s.vcut.x && (s.columns > 1 || s.rail_x > kPresent)) {
    const double bottom = g.board_origin.y, top = bottom + g.board_size.y;
    edges.push_back({true, g.board_origin.x, bottom, top});
    edges.push_back({true, g.board_origin.x + g.board_size.x, bottom, top});
  }
  if (s.vcut.y && (s.rows > 1 || s.rail_y > kPresent)) {
    const double left = g.board_origin.x, right = left + g.board_size.x;
    edges.push_back({false, g.board_origin.y, left, right});
    edges.push_back({false, g.board_origin.y + g.board_size.y, left, right});
  }
  return edges;
}

void check_copper(const LayerStore& store, const std::vector<CutLine>& edges) {
  // Walks the store until store.at returns null; only Gerber files whose function maps to a copper
  // layer are measured.
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber) continue;
    const LayerKind kind = layer_kind_of(file->file_function);
    if (kind != LayerKind::CopperTop && kind != LayerKind::CopperBottom && kind != LayerKind::CopperInner) continue;
    const double nearest = copper_clearance(*file, edges);
    // A negative clearance is never reported. The 1e-9 slack keeps a distance that is 0.4 mm up to
    // rounding from warning.
    if (nearest >= 0.0 && nearest < kVcutCopperClearance - 1e-9) {
      report(Warning, "Copper of file '%s' comes within %.2f mm of a V-cut line (%.2f mm needed).", file->name.c_str(),
             nearest, kVcutCopperClearance);
    }
  }
}

/// How much of the envelope edge at `at` (x for a vertical edge) the profile's straight draws cover, in
/// file units.
long straight_length(const std::vector<Segment>& segments, bool vertical, int32_t at) {
  long length = 0;
  for (const Segment& s : segments) {
    // Only segments lying exactly on the edge count. The difference is taken in long so that two
    // int32 coordinates cannot overflow. For example, draws at x = at from y 0 to 500 and from 500
    // to 1000 give 1000.
    if (vertical && s.x1 == at && s.x2 == at) length += static_cast<long>(s.y2) - s.y1;
    if (!vertical && s.y1 == at && s.y2 == at) length += static_cast<long>(s.x2) - s.x1;
  }
  return length;
}

void check_outline(const PanelSettings& s, const PanelLayout& g) {
  const Outline& outline = g.outline;
  if (!outline.traced) return;
  const Rect& e = outline.envelope;
  const std::vector<Segment>& segments = outline.segments;
  auto mm = [&](long v) { return g.profile_grid.to_mm(v); };
  struct Axis {
    bool cut;
    bool vertical;
    int32_t low, high;
    long length;
    const char* edges;
  };
  // The cut condition repeats the one in scored_board_edges. The length to cover is the envelope's
  // height for the vertical edges and its width for the horizontal ones.
  const Axis axes[] = {
      {s.vcut.x && (s.columns > 1 || s.rail_x > kPresent), true, e.xmin, e.xmax, static_cast<long>(e.ymax) - e.ymin,
       "left and right"},
      {s.vcut.y && (s.rows > 1 || s.rail_y > kPresent), false, e.ymin, e.ymax, static_cast<long>(e.xmax) - e.xmin,
       "bottom and top"},
  };
  for (const Axis& a : axes) {
    if (!a.cut) continue;
    const long low = straight_length(segments, a.vertical, a.low);
    const long high = straight_length(segments, a.vertical, a.high);
    // Both opposite edges must be covered for their whole length, or the axis gets one warning
    // with both lengths converted to mm.
    if (low >= a.length && high >= a.length) continue;
    report(Warning,
           "The board outline is not a rectangle on the V-cut lines: its %s edges are straight for %.2f and "
           "%.2f of %.2f mm; its corners will be routed.",
           a.edges, mm(low), mm(high), mm(a.length));
  }
}

}  // namespace

void check_vcut_panel(const LayerStore& store, const PanelSettings& s, const PanelLayout& g) {
  if (!s.vcut.any()) return;
  // The size warning does not depend on whether any board edge lies on a cut.
  if (g.panel_size.x < kVcutMinPanel || g.panel_size.y < kVcutMinPanel) {
    report(Warning, "The panel of %.2f x %.2f mm is under %.0f x %.0f mm: board houses do not V-cut it.",
           g.panel_size.x, g.panel_size.y, kVcutMinPanel, kVcutMinPanel);
  }
  const std::vector<CutLine> edges = scored_board_edges(s, g);
  // With no scored edge, for example one board and no rails, the copper and outline checks have
  // nothing to measure.
  if (edges.empty()) return;
  check_copper(store, edges);
  check_outline(s, g);
}

}  // namespace kestrow
