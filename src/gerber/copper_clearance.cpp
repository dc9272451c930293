#include "gerber/copper_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "gerber/drawing_state.h"
#include "gerber/flash_points.h"
#include "gerber/gerber_file.h"
#include "layers/units.h"

namespace kestrow {

namespace {

/// Half the width and height of an aperture's image, in millimetres.
struct HalfExtent {
  double x = 0.0;
  double y = 0.0;
};

/// The standard apertures of the header, by D-code: "%ADD<n>C,<d>...", "R,<w>X<h>...", "O,<w>X<h>...",
/// "P,<outer diameter>...". Macro apertures are left out (their images count as points).
std::map<int32_t, HalfExtent> aperture_extents(const LayerFile& layer, Unit unit) {
  std::map<int32_t, HalfExtent> extents;
  const double to_mm = unit == Unit::Inch ? 25.4 : 1.0;
  for (size_t i = 0; i < std::min(layer.header_count, layer.lines.size()); ++i) {
    const std::string_view s = layer.lines[i].text;
    if (!s.starts_with("%ADD")) continue;
    size_t pos = 4;
    int32_t code = 0;
    if (!read_int32(s, pos, code) || pos + 1 >= s.size() || s[pos + 1] != ',') continue;
    const char shape = s[pos];
    const std::string numbers(s.substr(pos + 2));
    char* end = nullptr;
    const double first = std::strtod(numbers.c_str(), &end);
    double second = first;
    if (*end == 'X') second = std::strtod(end + 1, nullptr);
    if (!std::isfinite(first) || !std::isfinite(second)) continue;
    if (shape == 'C' || shape == 'P') {
      extents[code] = {first / 2 * to_mm, first / 2 * to_mm};
    } else if (shape == 'R' || shape == 'O') {
      extents[code] = {first / 2 * to_mm, second / 2 * to_mm};
    }
  }
  return extents;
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
  const std::map<int32_t, HalfExtent> extents = aperture_extents(layer, unit);
  auto mm = [&](FilePoint p) {
    return PointMM{file_coord_to_mm(p.x, unit, decimals), file_coord_to_mm(p.y, unit, decimals)};
  };
  DrawingState state = start_drawing_state(layer);
  bool region = false;
  for (size_t i = std::min(layer.header_count, layer.lines.size()); i < layer.lines.size(); ++i) {
    const std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    if (s.starts_with("G36")) region = true;
    if (s.starts_with("G37")) region = false;
    FilePoint next = state.point;
    if (!interpret_statement(state, s, next)) continue;
    HalfExtent half;
    if (!region) {
      auto found = extents.find(state.aperture);
      if (found != extents.end()) half = found->second;
    }
    if (is_flash(s)) {
      shapes.push_back(CopperShape{mm(next), mm(next), {half.x, half.y}});
    } else if (state.draw) {
      shapes.push_back(CopperShape{mm(state.point), mm(next), {half.x, half.y}});
    }
    state.point = next;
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
