/*
 * Closes outline gaps by snapping each draw or move end onto an earlier end within a tolerance,
 * such as the one drawing_tolerance gives. The ends kept so far sit in a hash grid of cells as
 * wide as the tolerance, so each lookup scans only the 3 by 3 cells around the point. The drawing
 * state runs through every statement, and a moved end becomes the current point for the statements
 * after it.
 */
#include "gerber/outline_joins.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gerber/drawing_state.h"
#include "gerber/flash_points.h"
#include "gerber/gerber_file.h"
#include "gerber/profile.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// The width of each circle or rectangle aperture of the header (the smaller side of a rectangle), in mm.
std::map<int32_t, double> aperture_widths(const LayerFile& layer) {
  std::map<int32_t, double> widths;
  const double to_mm = gerber_unit(layer) == Unit::Inch ? 25.4 : 1.0;
  for (size_t i = 0; i < std::min(layer.header_count, layer.lines.size()); ++i) {
    const std::string_view s = layer.lines[i].text;
    if (!s.starts_with("%ADD")) continue;
    size_t pos = 4;
    int32_t code = 0;
    // Reads the number after %ADD and needs a shape letter followed by a comma; anything else is
    // skipped.
    if (!read_int32(s, pos, code) || pos + 1 >= s.size() || s[pos + 1] != ',') continue;
    const char shape = s[pos];
    if (shape != 'C' && shape != 'R') continue;
    const std::string numbers(s.substr(pos + 2));
    char* end = nullptr;
    double width = std::strtod(numbers.c_str(), &end);
    // strtod stops at the X, so for R,0.05X0.025 the second side is read after it and the width is
    // 0.025.
    if (shape == 'R' && *end == 'X') width = std::min(width, std::strtod(end + 1, nullptr));
    if (std::isfinite(width) && width > 0) widths[code] = width * to_mm;
  }
  return widths;
}

using Cell = std::pair<int64_t, int64_t>;

struct CellHash {
  size_t operator()(const Cell& c) const { return std::hash<int64_t>()(c.first * 1000003 + c.second); }
};

}  // namespace

double drawing_tolerance(const LayerFile& profile) {
  const std::map<int32_t, double> widths = aperture_widths(profile);
  std::set<int32_t> drawing;
  DrawingState state = start_drawing_state(profile);
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    FilePoint next;
    if (!interpret_statement(state, profile.lines[i].text, next)) continue;
    if (state.draw) drawing.insert(state.aperture);
    state.point = next;
  }
  // Only apertures that drew count: a 0.1 mm line gives 0.025 mm, and the result stays 0 when none
  // of them has a known width.
  double thinnest = 0.0;
  for (int32_t code : drawing) {
    auto found = widths.find(code);
    if (found != widths.end() && (thinnest == 0.0 || found->second < thinnest)) thinnest = found->second;
  }
  return thinnest / 4;
}

size_t join_outline_ends(LayerFile& profile, double tolerance_mm) {
  // The tolerance in file units: 0.025 mm on a 6-decimal mm grid is 25000, and below one unit
  // nothing moves.
  const int64_t t = mm_to_file_coord(tolerance_mm, gerber_unit(profile), gerber_decimals_quiet(profile));
  if (t < 1) return 0;
  // The ends kept so far, by the cell of side t they lie in: a near end lies in the same or a neighbouring one.
  std::unordered_map<Cell, std::vector<FilePoint>, CellHash> kept;
  auto cell_of = [t](FilePoint p) {
    // Rounds toward minus infinity, so with t of 25 the value -1 falls in cell -1, not in cell 0
    // with the small positive values.
    auto floor_div = [t](int64_t v) { return v >= 0 ? v / t : -((-v + t - 1) / t); };
    return Cell{floor_div(p.x), floor_div(p.y)};
  };
  auto nearest = [&](FilePoint p, FilePoint& found) {
    const Cell c = cell_of(p);
    // Any end within t lies in this cell or an adjacent one, so nine cells are enough; among
    // equally near ends, the last one found wins.
    double best = static_cast<double>(t) + 0.5;
    bool any = false;
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto at = kept.find(Cell{c.first + dx, c.second + dy});
        if (at == kept.end()) continue;
        for (FilePoint q : at->second) {
          const double d = std::hypot(static_cast<double>(int64_t{q.x} - p.x), static_cast<double>(int64_t{q.y} - p.y));
          if (d <= best) {
            best = d;
            found = q;
            any = true;
          }
        }
      }
    }
    return any;
  };
  size_t moved = 0;
  DrawingState state = start_drawing_state(profile);
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    const std::string_view s = profile.lines[i].text;
    if (s == "M02*") break;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    // Flashes move the point, but they neither join nor are kept.
    if (is_flash(s)) {
      state.point = next;
      continue;
    }
    FilePoint near;
    if (!nearest(next, near)) {
      kept[cell_of(next)].push_back(next);
    } else if (!(near == next)) {
      profile.lines[i].text = profile.keep(with_point(s, near, next));
      next = near;
      ++moved;
    }
    state.point = next;
  }
  return moved;
}

}  // namespace kestrow
