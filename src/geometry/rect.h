#pragma once
// An axis-parallel rectangle in integer file units: a bounding box.

#include <algorithm>
#include <cstdint>

#include "geometry/point.h"

namespace kestrow {

/// The box from (xmin, ymin) to (xmax, ymax), both corners included.
struct Rect {
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;

  /// The box of one point.
  static Rect at(Point p) { return Rect{p.x, p.y, p.x, p.y}; }

  bool has_area() const { return xmax > xmin && ymax > ymin; }
  /// Whether any part of `box` lies outside this one.
  bool leaves(const Rect& box) const {
    return box.xmin < xmin || box.ymin < ymin || box.xmax > xmax || box.ymax > ymax;
  }
};

/// Moves `value` into the range [low, high]: below the minimum lowers it, otherwise above the maximum raises
/// it.
inline void include(int32_t value, int32_t& low, int32_t& high) {
  if (value < low) {
    low = value;
  } else if (value > high) {
    high = value;
  }
}

inline void include(Rect& box, Point p) {
  include(p.x, box.xmin, box.xmax);
  include(p.y, box.ymin, box.ymax);
}

/// Widens `box` to cover `other` as well.
inline void widen(Rect& box, const Rect& other) {
  box.xmin = std::min(box.xmin, other.xmin);
  box.ymin = std::min(box.ymin, other.ymin);
  box.xmax = std::max(box.xmax, other.xmax);
  box.ymax = std::max(box.ymax, other.ymax);
}

}  // namespace kestrow
