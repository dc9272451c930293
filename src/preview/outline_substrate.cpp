#include "preview/outline_substrate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <numbers>
#include <optional>

#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

using Cell = std::pair<int64_t, int64_t>;

Cell cell_of(double x, double y, double tolerance) {
  return {static_cast<int64_t>(std::floor(x / tolerance)), static_cast<int64_t>(std::floor(y / tolerance))};
}

void append_xy(std::string& d, double x, double y) {
  append_number(d, x);
  d += ' ';
  append_number(d, y);
}

/// Path commands for `draw` from its start (or, reversed, from its end) to the other end.
void append_draw(std::string& d, const Draw& draw, bool reversed) {
  double sx = reversed ? draw.x1 : draw.x0;
  double sy = reversed ? draw.y1 : draw.y0;
  double ex = reversed ? draw.x0 : draw.x1;
  double ey = reversed ? draw.y0 : draw.y1;
  if (!draw.arc) {
    d += 'L';
    append_xy(d, ex, ey);
    return;
  }
  bool ccw = draw.counterclockwise != reversed;
  double a0 = std::atan2(sy - draw.cy, sx - draw.cx);
  double a1 = std::atan2(ey - draw.cy, ex - draw.cx);
  double sweep = a1 - a0;
  bool full = std::fabs(sx - ex) < 1e-9 && std::fabs(sy - ey) < 1e-9;
  if (full) {
    sweep = ccw ? 2 * std::numbers::pi : -2 * std::numbers::pi;
  } else if (ccw) {
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
  } else {
    while (sweep >= 0) sweep -= 2 * std::numbers::pi;
  }
  double r = std::hypot(sx - draw.cx, sy - draw.cy);
  std::string head = 'A' + number_text(r) + ' ' + number_text(r) + " 0 0 " + (ccw ? '1' : '0') + ' ';
  if (std::fabs(sweep) > std::numbers::pi) {
    double a = a0 + sweep / 2;
    d += head;
    append_xy(d, draw.cx + r * std::cos(a), draw.cy + r * std::sin(a));
  }
  d += head;
  append_xy(d, ex, ey);
}

/// Whether (x, y) lies on the straight `line` (within `tolerance`).
bool on_line(double x, double y, const Draw& line, double tolerance) {
  double dx = line.x1 - line.x0;
  double dy = line.y1 - line.y0;
  double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - line.x0) * dx + (y - line.y0) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(line.x0 + t * dx - x, line.y0 + t * dy - y) <= tolerance;
}

/// Where the lines through `a` and `b` cross; none when they run parallel.
std::optional<std::pair<double, double>> crossing(const Draw& a, const Draw& b) {
  double ax = a.x1 - a.x0;
  double ay = a.y1 - a.y0;
  double bx = b.x1 - b.x0;
  double by = b.y1 - b.y0;
  double det = ax * by - ay * bx;
  if (std::fabs(det) < 1e-12) return std::nullopt;
  double t = ((b.x0 - a.x0) * by - (b.y0 - a.y0) * bx) / det;
  return std::pair{a.x0 + t * ax, a.y0 + t * ay};
}

/// The path that closes an open chain from its end (ex, ey) back to its start (sx, sy) along the cut lines
/// both ends lie on: straight along one line, or to the two lines' crossing and on. None when an end is on
/// no cut line.
std::optional<std::string> closing_along(double ex, double ey, double sx, double sy, const std::vector<Draw>& lines) {
  constexpr double on_tolerance = 0.05;
  for (const Draw& a : lines) {
    if (!on_line(ex, ey, a, on_tolerance)) continue;
    std::string d;
    if (on_line(sx, sy, a, on_tolerance)) return d;  // the Z closes it along the line
    for (const Draw& b : lines) {
      if (!on_line(sx, sy, b, on_tolerance)) continue;
      if (auto corner = crossing(a, b)) {
        d += 'L';
        append_xy(d, corner->first, corner->second);
        return d;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

RenderedLayer substrate_from_outline(const std::vector<Draw>& draws, const std::string& id, double tolerance,
                                     const std::vector<Draw>& cut_lines) {
  RenderedLayer layer;
  layer.id = id;
  if (!(tolerance > 0)) tolerance = 0.01;
  // Every draw's two ends, by the cell they fall in.
  std::multimap<Cell, std::pair<size_t, bool>> ends;  // (draw, is its end point)
  for (size_t i = 0; i < draws.size(); ++i) {
    ends.insert({cell_of(draws[i].x0, draws[i].y0, tolerance), {i, false}});
    ends.insert({cell_of(draws[i].x1, draws[i].y1, tolerance), {i, true}});
  }
  std::vector<bool> used(draws.size(), false);
  // An unused draw with an end within tolerance of (x, y): the draw and whether that end is its end point.
  auto next_at = [&](double x, double y) -> std::optional<std::pair<size_t, bool>> {
    Cell c = cell_of(x, y, tolerance);
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto range = ends.equal_range({c.first + dx, c.second + dy});
        for (auto it = range.first; it != range.second; ++it) {
          auto [index, at_end] = it->second;
          if (used[index]) continue;
          const Draw& draw = draws[index];
          double px = at_end ? draw.x1 : draw.x0;
          double py = at_end ? draw.y1 : draw.y0;
          if (std::hypot(px - x, py - y) <= tolerance) return it->second;
        }
      }
    }
    return std::nullopt;
  };
  std::string d;
  size_t open_chains = 0;
  for (size_t first = 0; first < draws.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    // The chain as (draw, walked from its end) in order; it grows at its end, and, when it does not close
    // and cut lines may close it, at its start too.
    std::deque<std::pair<size_t, bool>> chain{{first, false}};
    const Draw& start = draws[first];
    double sx = start.x0;
    double sy = start.y0;
    double x = start.x1;
    double y = start.y1;
    bool closed = std::hypot(x - sx, y - sy) <= tolerance && start.arc;  // a full circle
    while (!closed) {
      auto next = next_at(x, y);
      if (!next) break;
      auto [index, at_end] = *next;
      used[index] = true;
      chain.push_back({index, at_end});
      const Draw& draw = draws[index];
      x = at_end ? draw.x0 : draw.x1;
      y = at_end ? draw.y0 : draw.y1;
      closed = std::hypot(x - sx, y - sy) <= tolerance;
    }
    std::string closing;
    if (!closed && !cut_lines.empty()) {
      while (auto previous = next_at(sx, sy)) {
        auto [index, at_end] = *previous;
        used[index] = true;
        chain.push_front({index, !at_end});
        const Draw& draw = draws[index];
        sx = at_end ? draw.x0 : draw.x1;
        sy = at_end ? draw.y0 : draw.y1;
      }
      if (auto along = closing_along(x, y, sx, sy, cut_lines)) {
        closing = *along;
        closed = true;
      }
    }
    if (!closed) {
      ++open_chains;
      continue;
    }
    d += 'M';
    append_xy(d, sx, sy);
    for (auto [index, reversed] : chain) append_draw(d, draws[index], reversed);
    d += closing + 'Z';
  }
  // The bounds of the outline, arcs by their whole circles.
  if (!d.empty())
    for (const Draw& draw : draws) {
      layer.bounds.add(draw.x0, draw.y0);
      layer.bounds.add(draw.x1, draw.y1);
      if (draw.arc) layer.bounds.add(draw.cx, draw.cy, std::hypot(draw.x0 - draw.cx, draw.y0 - draw.cy));
    }
  if (open_chains > 0) layer.warnings.push_back(std::to_string(open_chains) + " outline chains do not close");
  layer.svg = "<g id=\"" + id + "\" fill=\"currentColor\">";
  if (!d.empty()) layer.svg += "<path fill-rule=\"evenodd\" d=\"" + d + "\"/>";
  layer.svg += "</g>";
  return layer;
}

}  // namespace kestrow::preview
