#include "gerber/copper_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>

#include "geometry/arc.h"
#include "gerber/aperture_extents.h"
#include "gerber/copy_state.h"
#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// The arc a draw makes. In single-quadrant mode the offsets carry no sign: the centre is the one of the four
// that puts both ends at one distance from it within a quarter turn.
Arc drawn_arc(const CopyState& state, FilePoint from, FilePoint to, std::string_view s) {
  const int32_t i = offset_after(s, 'I'), j = offset_after(s, 'J');
  const bool clockwise = state.drawing.interpolation == Interpolation::Clockwise;
  if (state.quadrant != 74) return arc_through(from, to, i, j, clockwise, true);
  Arc best = arc_through(from, to, i, j, clockwise, false);
  double best_miss = -1;
  for (const int32_t si : {i, -i}) {
    for (const int32_t sj : {j, -j}) {
      const Arc a = arc_through(from, to, si, sj, clockwise, false);
      if (arc_sweep(a) > std::numbers::pi / 2 + 1e-6) continue;
      const double miss = std::abs(std::hypot(double(to.x - a.cx), double(to.y - a.cy)) - a.radius);
      if (best_miss < 0 || miss < best_miss) best = a, best_miss = miss;
    }
  }
  return best;
}

/// The distance from the interval [lo, hi] to `at`; 0 when it holds it.
double gap(double lo, double hi, double at) {
  if (at < lo) return lo - at;
  if (at > hi) return at - hi;
  return 0.0;
}

}  // namespace

std::vector<CopperShape> copper_shapes(const LayerFile& layer) {
  std::vector<CopperShape> shapes;
  const Unit unit = gerber_unit(layer);
  const int decimals = gerber_decimals_quiet(layer);
  if (decimals == 0) return shapes;
  // About one shape a statement: grown once, not moved a dozen times over a large layer.
  shapes.reserve(layer.lines.size());
  const double to_mm = unit == Unit::Inch ? 25.4 : 1.0;
  const double unit_mm = file_coord_to_mm(1, unit, decimals);
  ApertureExtents extents;
  const size_t body = std::min(layer.header_count, layer.lines.size());
  for (size_t i = 0; i < body; ++i) read_aperture_extent(layer.lines[i].text, to_mm, extents);
  auto mm = [&](double x, double y) { return PointMM{x * unit_mm, y * unit_mm}; };
  CopyState state = body_start_state(layer);
  for (size_t i = body; i < layer.lines.size(); ++i) {
    const std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    read_aperture_extent(s, to_mm, extents);
    const FilePoint from = state.drawing.point;
    StatementEffect e = track_statement(state, s);
    take_bare_operation(e, state, from);
    if (!e.coordinate || (e.operation != 1 && e.operation != 3)) continue;
    PointMM half;
    if (!state.region) {
      auto found = extents.find(state.drawing.aperture);
      if (found != extents.end()) half = {found->second.x, found->second.y};
    }
    if (e.operation == 3) {
      shapes.push_back(CopperShape{mm(e.next.x, e.next.y), mm(e.next.x, e.next.y), half});
    } else if (!is_arc(state.drawing.interpolation)) {
      shapes.push_back(CopperShape{mm(from.x, from.y), mm(e.next.x, e.next.y), half});
    } else {
      // An arc reaches beyond its ends: it is followed chord by chord, each widened by how far the arc
      // bulges past it, so copper that swings into a tab's gap or across a cut line is seen there.
      double sagitta = 0;
      const std::vector<PointMM> points = arc_chord_points(drawn_arc(state, from, e.next, s), 0.005 / unit_mm, sagitta);
      const PointMM wide{half.x + sagitta * unit_mm, half.y + sagitta * unit_mm};
      for (size_t k = 1; k < points.size(); ++k) {
        shapes.push_back(CopperShape{mm(points[k - 1].x, points[k - 1].y), mm(points[k].x, points[k].y), wide});
      }
    }
  }
  return shapes;
}

double copper_clearance(const LayerFile& layer, const std::vector<CutLine>& lines) {
  if (lines.empty() || gerber_decimals_quiet(layer) == 0) return -1.0;
  double nearest = -1.0;
  for (const CopperShape& shape : copper_shapes(layer)) {
    const double x0 = std::min(shape.from.x, shape.to.x) - shape.half.x;
    const double x1 = std::max(shape.from.x, shape.to.x) + shape.half.x;
    const double y0 = std::min(shape.from.y, shape.to.y) - shape.half.y;
    const double y1 = std::max(shape.from.y, shape.to.y) + shape.half.y;
    for (const CutLine& line : lines) {
      const double d = line.vertical ? gap(x0, x1, line.at) : gap(y0, y1, line.at);
      if (nearest < 0.0 || d < nearest) nearest = d;
    }
  }
  return nearest;
}

}  // namespace kestrow
