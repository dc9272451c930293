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

int layer_too_near(const std::vector<CopperLayer>& copper, const std::vector<KeepOut>& boxes, double clearance) {
  for (size_t k = 0; k < copper.size(); ++k) {
    for (const KeepOut& box : boxes) {
      const KeepOut reach{box.xmin - clearance, box.ymin - clearance, box.xmax + clearance, box.ymax + clearance};
      for (const CopperShape& s : copper[k].shapes) {
        // A cheap look at the boxes first: most copper lies nowhere near the board's edge.
        if (std::min(s.from.x, s.to.x) - s.half.x > reach.xmax || std::max(s.from.x, s.to.x) + s.half.x < reach.xmin ||
            std::min(s.from.y, s.to.y) - s.half.y > reach.ymax || std::max(s.from.y, s.to.y) + s.half.y < reach.ymin) {
          continue;
        }
        if (copper_distance(s, box) < clearance) return static_cast<int>(k);
      }
    }
  }
  return -1;
}

}  // namespace kestrow
