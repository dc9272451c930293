#include "panel/copper_keepout.h"

#include <algorithm>
#include <cmath>

namespace kestrow {

namespace {

double point_to_box(double x, double y, const KeepOut& b) {
  const double dx = std::max({b.xmin - x, 0.0, x - b.xmax});
  const double dy = std::max({b.ymin - y, 0.0, y - b.ymax});
  return std::hypot(dx, dy);
}

double point_to_segment(double x, double y, PointMM a, PointMM b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// Whether the segment from a to b passes through the box (Liang-Barsky clipping).
bool crosses(PointMM a, PointMM b, const KeepOut& box) {
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double lo[2] = {box.xmin - a.x, box.ymin - a.y};
  const double hi[2] = {box.xmax - a.x, box.ymax - a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0.0) {
      if (lo[k] > 0.0 || hi[k] < 0.0) return false;
      continue;
    }
    double enter = lo[k] / d[k], leave = hi[k] / d[k];
    if (enter > leave) std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

double copper_distance(const CopperShape& shape, const KeepOut& box) {
  // The pen is a box of its own: widening the keep-out by it leaves the stretch the pen's centre moves along.
  const KeepOut wide{box.xmin - shape.half.x, box.ymin - shape.half.y, box.xmax + shape.half.x,
                     box.ymax + shape.half.y};
  if (crosses(shape.from, shape.to, wide)) return 0.0;
  double d = std::min(point_to_box(shape.from.x, shape.from.y, wide), point_to_box(shape.to.x, shape.to.y, wide));
  for (double x : {wide.xmin, wide.xmax}) {
    for (double y : {wide.ymin, wide.ymax}) d = std::min(d, point_to_segment(x, y, shape.from, shape.to));
  }
  return d;
}

namespace {

// A shape's box: where its pen reaches.
KeepOut extent(const CopperShape& s) {
  return {std::min(s.from.x, s.to.x) - s.half.x, std::min(s.from.y, s.to.y) - s.half.y,
          std::max(s.from.x, s.to.x) + s.half.x, std::max(s.from.y, s.to.y) + s.half.y};
}

bool overlap(const KeepOut& a, const KeepOut& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

bool too_near(const CopperShape& s, const KeepOut& box, const KeepOut& reach, double clearance) {
  // A cheap look at the boxes first: most copper lies nowhere near the board's edge.
  return overlap(extent(s), reach) && copper_distance(s, box) < clearance;
}

// A layer with more cells than this, or a shape reaching into more, is not worth the index's memory.
constexpr size_t kMostCells = size_t{1} << 22;
constexpr size_t kMostCellsOfAShape = 4096;

// The cells a box reaches into, clamped to the grid; empty (first > last) when it lies wholly outside.
struct CellRange {
  size_t c0 = 1, c1 = 0, r0 = 1, r1 = 0;
  size_t count() const { return c0 > c1 || r0 > r1 ? 0 : (c1 - c0 + 1) * (r1 - r0 + 1); }
};

CellRange cells_of(const CopperCells& g, const KeepOut& b) {
  CellRange r;
  // In cells from the grid's corner; a cell's index is the whole part. Looked at very often: no floor().
  const double x0 = (b.xmin - g.x0) * g.per_mm, x1 = (b.xmax - g.x0) * g.per_mm;
  const double y0 = (b.ymin - g.y0) * g.per_mm, y1 = (b.ymax - g.y0) * g.per_mm;
  const double columns = static_cast<double>(g.columns), rows = static_cast<double>(g.rows);
  // Not a number (a shape of infinite size) falls through every comparison: no cell, looked at everywhere.
  if (!(x1 >= 0 && y1 >= 0 && x0 < columns && y0 < rows)) return r;
  r.c0 = x0 > 0 ? static_cast<size_t>(x0) : 0;
  r.c1 = x1 < columns ? static_cast<size_t>(x1) : g.columns - 1;
  r.r0 = y0 > 0 ? static_cast<size_t>(y0) : 0;
  r.r1 = y1 < rows ? static_cast<size_t>(y1) : g.rows - 1;
  return r;
}

// How many pieces a stroke is followed in: one when it is short or runs along an axis (its box is what it
// covers), else one per cell's length, so that a diagonal trace takes the cells along it rather than every
// cell of its box.
size_t pieces_of(const CopperCells& g, const CopperShape& s) {
  const double dx = std::abs(s.to.x - s.from.x), dy = std::abs(s.to.y - s.from.y);
  if (dx == 0 || dy == 0 || (dx <= g.cell && dy <= g.cell)) return 1;  // most shapes: pads and short strokes
  const double pieces = std::ceil(std::hypot(dx, dy) / g.cell);
  return pieces <= 1 ? 1 : pieces > static_cast<double>(kMostCellsOfAShape) ? 0 : static_cast<size_t>(pieces);
}

// Piece k of n of a stroke, its box widened by a hair: the pieces' ends are computed, and a piece must not
// fall a rounding short of the stroke it stands for.
KeepOut piece_extent(const CopperShape& s, size_t k, size_t n) {
  if (n == 1) return extent(s);
  const double t0 = static_cast<double>(k) / static_cast<double>(n);
  const double t1 = static_cast<double>(k + 1) / static_cast<double>(n);
  const CopperShape piece{{s.from.x + t0 * (s.to.x - s.from.x), s.from.y + t0 * (s.to.y - s.from.y)},
                          {s.from.x + t1 * (s.to.x - s.from.x), s.from.y + t1 * (s.to.y - s.from.y)},
                          s.half};
  const KeepOut e = extent(piece);
  constexpr double kHair = 1e-6;
  return {e.xmin - kHair, e.ymin - kHair, e.xmax + kHair, e.ymax + kHair};
}

// Whether the shape is listed in its cells rather than looked at for every box: not when it would fill
// too many.
bool fits_cells(const CopperCells& g, const CopperShape& s, size_t n) {
  if (n == 0) return false;
  size_t cells = 0;
  for (size_t k = 0; k < n; ++k) {
    cells += cells_of(g, piece_extent(s, k, n)).count();
    if (cells > kMostCellsOfAShape) return false;
  }
  return true;
}

// Calls `visit(cell)` for every cell the shape's pen reaches into (a cell now and then twice).
template <class Visit>
void for_each_cell(const CopperCells& g, const CopperShape& s, size_t n, Visit visit) {
  size_t last = static_cast<size_t>(-1);
  for (size_t k = 0; k < n; ++k) {
    const CellRange r = cells_of(g, piece_extent(s, k, n));
    for (size_t row = r.r0; row <= r.r1; ++row) {
      for (size_t c = r.c0; c <= r.c1; ++c) {
        const size_t cell = row * g.columns + c;
        if (cell != last) visit(cell);
        last = cell;
      }
    }
  }
}

}  // namespace

void index_copper(CopperLayer& layer) {
  CopperCells& g = layer.cells;
  g = {};
  const std::vector<CopperShape>& shapes = layer.shapes;
  if (shapes.empty() || shapes.size() >= UINT32_MAX) return;
  KeepOut all = extent(shapes.front());
  for (const CopperShape& s : shapes) {
    const KeepOut e = extent(s);
    all = {std::min(all.xmin, e.xmin), std::min(all.ymin, e.ymin), std::max(all.xmax, e.xmax),
           std::max(all.ymax, e.ymax)};
  }
  const double width = all.xmax - all.xmin, height = all.ymax - all.ymin;
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  // About eight shapes a cell, none smaller than half a millimetre: a shape then mostly lies in one cell, and
  // the few boxes a board's tabs ask about look at a few dozen shapes each.
  const double cell = std::max(0.5, std::sqrt(width * height / (static_cast<double>(shapes.size()) / 8 + 1)));
  const double columns = std::floor(width / cell) + 1, rows = std::floor(height / cell) + 1;
  if (columns * rows > static_cast<double>(kMostCells)) return;
  g.x0 = all.xmin;
  g.y0 = all.ymin;
  g.cell = cell;
  g.per_mm = 1.0 / cell;
  g.columns = static_cast<size_t>(columns);
  g.rows = static_cast<size_t>(rows);
  // Counted, then listed: each cell's shapes lie together.
  std::vector<uint32_t> count(g.columns * g.rows + 1, 0);
  std::vector<uint32_t> pieces(shapes.size(), 0);  // 0: looked at everywhere
  for (size_t i = 0; i < shapes.size(); ++i) {
    const size_t n = pieces_of(g, shapes[i]);
    if (!fits_cells(g, shapes[i], n)) {
      g.everywhere.push_back(static_cast<uint32_t>(i));
      continue;
    }
    pieces[i] = static_cast<uint32_t>(n);
    for_each_cell(g, shapes[i], n, [&](size_t c) { ++count[c + 1]; });
  }
  for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
  g.start = count;
  g.listed.resize(count.back());
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (pieces[i] == 0) continue;
    for_each_cell(g, shapes[i], pieces[i], [&](size_t c) { g.listed[count[c]++] = static_cast<uint32_t>(i); });
  }
}

int layer_too_near(const std::vector<CopperLayer>& copper, const std::vector<KeepOut>& boxes, double clearance) {
  for (size_t k = 0; k < copper.size(); ++k) {
    const CopperLayer& layer = copper[k];
    const CopperCells& g = layer.cells;
    for (const KeepOut& box : boxes) {
      const KeepOut reach{box.xmin - clearance, box.ymin - clearance, box.xmax + clearance, box.ymax + clearance};
      if (g.columns == 0) {
        for (const CopperShape& s : layer.shapes) {
          if (too_near(s, box, reach, clearance)) return static_cast<int>(k);
        }
        continue;
      }
      for (uint32_t i : g.everywhere) {
        if (too_near(layer.shapes[i], box, reach, clearance)) return static_cast<int>(k);
      }
      const CellRange r = cells_of(g, reach);
      for (size_t row = r.r0; row <= r.r1; ++row) {
        for (size_t c = r.c0; c <= r.c1; ++c) {
          const size_t cell = row * g.columns + c;
          for (uint32_t n = g.start[cell]; n < g.start[cell + 1]; ++n) {
            if (too_near(layer.shapes[g.listed[n]], box, reach, clearance)) return static_cast<int>(k);
          }
        }
      }
    }
  }
  return -1;
}

}  // namespace kestrow
