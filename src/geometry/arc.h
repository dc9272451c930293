#pragma once
// A circular arc in integer file units, and the one place that measures along it: its parameter, its
// sweep and the axis extremes it passes.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/rect.h"

namespace kestrow {

/// An arc from `start` to `end` around (cx, cy).
struct Arc {
  Point start;
  Point end;
  int64_t cx = 0, cy = 0;  // centre
  double radius = 0.0;     // from the centre to the start
  bool clockwise = false;
  bool full = false;  // ends where it starts, in multi-quadrant mode: the whole circle
};

/// The arc from `start` to `end` whose centre lies at offset (i, j) from its start. `multi_quadrant` tells
/// the mode it is drawn in: only there does an arc back to its start make a whole circle.
Arc arc_through(Point start, Point end, int32_t i, int32_t j, bool clockwise, bool multi_quadrant);

/// How far along the arc (in radians, from its start in its own direction) the point (x, y) lies.
double arc_param(const Arc& arc, double x, double y);

/// The angle the arc sweeps (2 pi for a full circle).
double arc_sweep(const Arc& arc);

/// Widens `box` by the axis extremes the arc passes (its radius rounded to file units); its ends are not
/// added.
void include_arc_extremes(const Arc& arc, Rect& box);

/// Points along the arc, its start first and its end last, in file units: the chords between them keep
/// within `max_sagitta` file units of the arc, on its inner side. `sagitta` is set to how far the arc bulges
/// beyond its chords at most.
std::vector<PointMM> arc_chord_points(const Arc& arc, double max_sagitta, double& sagitta);

}  // namespace kestrow
