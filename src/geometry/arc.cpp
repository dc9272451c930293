/*
 * Circular-arc geometry on integer coordinates. arc_through builds an Arc from a start, an end and
 * a centre offset. arc_param measures the angle from the start in the arc's own direction.
 * arc_sweep applies it to the end point, or returns a whole turn for a full circle.
 * include_arc_extremes widens a box by the axis-extreme points the arc passes, and
 * arc_chord_points splits the sweep into equal chords that keep the sagitta under a bound.
 */
#include "geometry/arc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrow {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// Maps any angle into [0, 2π). fmod keeps the sign of its argument, so a negative result is
// shifted up by one turn.
double wrap(double angle) {
  double a = std::fmod(angle, kTurn);
  if (a < 0) a += kTurn;
  return a;
}

int32_t clamp_to_int32(double v) {
  // Written as !(v > min), so NaN also maps to the minimum.
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Numbers the quadrants of an atan2 angle: 0 for [0, π/2], 1 above π/2, 2 at or below -π/2, and 3
// for (-π/2, 0).
int quadrant(double angle) {
  if (angle > std::numbers::pi / 2) return 1;
  if (angle <= -std::numbers::pi / 2) return 2;
  if (angle < 0) return 3;
  return 0;
}

}  // namespace

Arc arc_through(Point start, Point end, int32_t i, int32_t j, bool clockwise, bool multi_quadrant) {
  Arc a;
  a.start = start;
  a.end = end;
  // The centre is computed in 64 bits, so a large offset added to the start cannot overflow int32.
  a.cx = int64_t{start.x} + i;
  a.cy = int64_t{start.y} + j;
  a.radius = std::hypot(static_cast<double>(a.start.x - a.cx), static_cast<double>(a.start.y - a.cy));
  a.clockwise = clockwise;
  // A zero offset leaves the radius at 0, so such an arc is a point, not a circle.
  a.full = multi_quadrant && start == end && (i != 0 || j != 0);
  return a;
}

double arc_param(const Arc& arc, double x, double y) {
  const double s = std::atan2(static_cast<double>(arc.start.y - arc.cy), static_cast<double>(arc.start.x - arc.cx));
  const double t = std::atan2(y - static_cast<double>(arc.cy), x - static_cast<double>(arc.cx));
  // Example: with the start at angle 0 and the point at π/2, counter-clockwise gives π/2 and
  // clockwise gives wrap(-π/2) = 3π/2.
  return arc.clockwise ? wrap(s - t) : wrap(t - s);
}

double arc_sweep(const Arc& arc) {
  if (arc.full) return kTurn;
  return arc_param(arc, arc.end.x, arc.end.y);
}

void include_arc_extremes(const Arc& arc, Rect& box) {
  const double cx = static_cast<double>(arc.cx);
  const double cy = static_cast<double>(arc.cy);
  // For a non-negative radius, trunc(r + 0.5) rounds half up to whole file units.
  const double r = std::trunc(arc.radius + 0.5);
  auto include_x = [&](double x) { include(clamp_to_int32(x), box.xmin, box.xmax); };
  auto include_y = [&](double y) { include(clamp_to_int32(y), box.ymin, box.ymax); };
  if (arc.full) {
    include_x(cx - r);
    include_x(cx + r);
    include_y(cy - r);
    include_y(cy + r);
    return;
  }
  // The extremes lie where the arc passes from one quadrant into the next.
  const double a = std::atan2(arc.start.y - cy, arc.start.x - cx);
  const double b = std::atan2(arc.end.y - cy, arc.end.x - cx);
  const int qa = quadrant(a);
  const int qb = quadrant(b);
  if (arc.clockwise) {
    // When start and end share a quadrant, a clockwise arc whose end angle is larger goes nearly
    // all the way round, so the loop makes a full cycle instead of none. Each step leaves quadrant
    // q across its clockwise boundary: leaving 0 crosses angle 0, the rightmost point.
    bool full_turn = qa == qb && b > a;
    for (int q = qa; q != qb || full_turn; q = (q + 3) % 4, full_turn = false) {
      if (q == 0) include_x(cx + r);
      if (q == 3) include_y(cy - r);
      if (q == 2) include_x(cx - r);
      if (q == 1) include_y(cy + r);
    }
  } else {
    bool full_turn = qa == qb && a > b;
    for (int q = qa; q != qb || full_turn; q = (q + 1) % 4, full_turn = false) {
      if (q == 3) include_x(cx + r);
      if (q == 0) include_y(cy + r);
      if (q == 1) include_x(cx - r);
      if (q == 2) include_y(cy - r);
    }
  }
}

std::vector<PointMM> arc_chord_points(const Arc& arc, double max_sagitta, double& sagitta) {
  const double sweep = arc_sweep(arc);
  const double r = arc.radius;
  // A chord spanning the angle a lies r (1 - cos(a / 2)) inside the arc at its middle.
  int pieces = 1;
  // One chord from end to end unless max_sagitta is positive and smaller than the radius.
  if (r > 0 && max_sagitta > 0 && max_sagitta < r) {
    // Solves r(1 - cos(step / 2)) = max_sagitta for step. With r = 1000 and 0.5, step ≈ 0.0632
    // rad, so a half circle takes ceil(π / 0.0632) = 50 pieces.
    const double step = 2 * std::acos(1 - max_sagitta / r);
    // Capped at 1024 pieces; when the cap applies, the reported sagitta can exceed max_sagitta.
    pieces = static_cast<int>(std::clamp(std::ceil(sweep / step), 1.0, 1024.0));
  }
  sagitta = r * (1 - std::cos(sweep / pieces / 2));
  std::vector<PointMM> points;
  points.reserve(static_cast<size_t>(pieces) + 1);
  // The two ends are taken from the integer points rather than recomputed, so they match the arc's
  // ends exactly.
  points.push_back(PointMM{static_cast<double>(arc.start.x), static_cast<double>(arc.start.y)});
  const double cx = static_cast<double>(arc.cx);
  const double cy = static_cast<double>(arc.cy);
  const double a0 = std::atan2(arc.start.y - cy, arc.start.x - cx);
  const double turn = arc.clockwise ? -1.0 : 1.0;
  for (int k = 1; k < pieces; ++k) {
    const double a = a0 + turn * sweep * k / pieces;
    points.push_back(PointMM{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  points.push_back(PointMM{static_cast<double>(arc.end.x), static_cast<double>(arc.end.y)});
  return points;
}

}  // namespace kestrow
