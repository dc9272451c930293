#pragma once
// Points of the plane: in a layer's integer file units, and in millimetres.

#include <cstdint>

namespace kestrow {

/// A point in a layer's integer file units.
struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

inline bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }

/// An x, y pair in millimetres.
struct PointMM {
  double x = 0.0;
  double y = 0.0;
};

}  // namespace kestrow
