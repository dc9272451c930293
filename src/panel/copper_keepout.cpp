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

double left_of(const CopperShape& s) { return std::min(s.from.x, s.to.x) - s.half.x; }
double width_of(const CopperShape& s) { return std::abs(s.to.x - s.from.x) + 2 * s.half.x; }

// Shapes wider than this are looked at for every box; the others only near it.
constexpr double kLong = 5.0;

bool too_near(const CopperShape& s, const KeepOut& box, const KeepOut& reach, double clearance) {
  // A cheap look at the boxes first: most copper lies nowhere near the board's edge.
  if (left_of(s) > reach.xmax || std::max(s.from.x, s.to.x) + s.half.x < reach.xmin ||
      std::min(s.from.y, s.to.y) - s.half.y > reach.ymax || std::max(s.from.y, s.to.y) + s.half.y < reach.ymin) {
    return false;
  }
  return copper_distance(s, box) < clearance;
}

}  // namespace

void index_copper(CopperLayer& layer) {
  std::vector<CopperShape>& shapes = layer.shapes;
  auto long_ones =
      std::partition(shapes.begin(), shapes.end(), [](const CopperShape& s) { return width_of(s) <= kLong; });
  std::sort(shapes.begin(), long_ones,
            [](const CopperShape& a, const CopperShape& b) { return left_of(a) < left_of(b); });
  layer.sorted = static_cast<size_t>(long_ones - shapes.begin());
  layer.widest = 0.0;
  for (auto s = shapes.begin(); s != long_ones; ++s) layer.widest = std::max(layer.widest, width_of(*s));
}

int layer_too_near(const std::vector<CopperLayer>& copper, const std::vector<KeepOut>& boxes, double clearance) {
  for (size_t k = 0; k < copper.size(); ++k) {
    const CopperLayer& layer = copper[k];
    const auto sorted_end = layer.shapes.begin() + static_cast<std::ptrdiff_t>(layer.sorted);
    for (const KeepOut& box : boxes) {
      const KeepOut reach{box.xmin - clearance, box.ymin - clearance, box.xmax + clearance, box.ymax + clearance};
      // Of the sorted shapes only those whose left edge lies within the widest one's width of the box.
      auto first = std::lower_bound(layer.shapes.begin(), sorted_end, reach.xmin - layer.widest,
                                    [](const CopperShape& s, double x) { return left_of(s) < x; });
      for (auto s = first; s != sorted_end && left_of(*s) <= reach.xmax; ++s) {
        if (too_near(*s, box, reach, clearance)) return static_cast<int>(k);
      }
      for (auto s = sorted_end; s != layer.shapes.end(); ++s) {
        if (too_near(*s, box, reach, clearance)) return static_cast<int>(k);
      }
    }
  }
  return -1;
}

}  // namespace kestrow
