#include "preview/outline_substrate.h"

#include <cmath>
#include <cstdint>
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

}  // namespace

RenderedLayer substrate_from_outline(const std::vector<Draw>& draws, const std::string& id, double tolerance) {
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
    const Draw& start = draws[first];
    std::string loop = 'M' + number_text(start.x0) + ' ' + number_text(start.y0);
    append_draw(loop, start, false);
    double x = start.x1;
    double y = start.y1;
    bool closed = std::hypot(x - start.x0, y - start.y0) <= tolerance && start.arc;  // a full circle
    while (!closed) {
      auto next = next_at(x, y);
      if (!next) break;
      auto [index, at_end] = *next;
      used[index] = true;
      const Draw& draw = draws[index];
      append_draw(loop, draw, at_end);
      x = at_end ? draw.x0 : draw.x1;
      y = at_end ? draw.y0 : draw.y1;
      closed = std::hypot(x - start.x0, y - start.y0) <= tolerance;
    }
    if (closed) {
      d += loop + 'Z';
    } else {
      ++open_chains;
    }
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
