/*
 * Builds SVG path text for Gerber draws that are not plain lines. arc_path finds an arc's centre
 * from the start point and the I/J offset, measures the sweep with sweep_angle, and writes one or
 * two SVG arc commands ending at the target. It writes no leading move, so the caller appends it
 * after its own current point. swept_rectangle_path instead returns a closed path of its own: the
 * convex hull of the rectangle's corners at both ends of a line.
 */
#include "preview/draw_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "preview/svg_text.h"

namespace kestrow::preview {

namespace {

/// The signed angle from s to e around c going the given way, in (0, 2π] (or its negative).
double sweep_angle(PointMM c, PointMM s, PointMM e, bool ccw, bool full) {
  // A full circle cannot be measured from its angles: start and end are the same point, so their
  // difference would be zero.
  if (full) return ccw ? 2 * std::numbers::pi : -2 * std::numbers::pi;
  double a0 = std::atan2(s.y - c.y, s.x - c.x);
  double a1 = std::atan2(e.y - c.y, e.x - c.x);
  double sweep = a1 - a0;
  // atan2 gives angles in (-π, π], so the raw difference lies in (-2π, 2π), and one added or
  // removed turn brings it into range. Equal angles become a whole turn, not zero.
  if (ccw) {
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
  } else {
    while (sweep >= 0) sweep -= 2 * std::numbers::pi;
  }
  return sweep;
}

}  // namespace

ArcPath arc_path(PointMM s, PointMM target, PointMM offset, bool ccw, bool multi_quadrant) {
  PointMM centre{s.x + offset.x, s.y + offset.y};
  bool full = false;
  // In multi-quadrant mode the signed offset fixes the centre. Only an end within 1e-9 mm of the
  // start marks a full circle.
  if (multi_quadrant) {
    full = std::fabs(s.x - target.x) < 1e-9 && std::fabs(s.y - target.y) < 1e-9;
  } else {
    // Single quadrant: try the four sign choices for the unsigned offset. Each candidate scores
    // the difference of its two radii, plus 1e6 if its sweep passes a quarter turn. The lowest
    // score wins, the first one on ties. Start (1,0), end (0,1), offset (1,0) counterclockwise:
    // centre (0,0) scores 0, while (2,0) has radii 1 and 2.236.
    double best = -1;
    for (int sx = -1; sx <= 1; sx += 2) {
      for (int sy = -1; sy <= 1; sy += 2) {
        PointMM c{s.x + sx * std::fabs(offset.x), s.y + sy * std::fabs(offset.y)};
        double sweep = sweep_angle(c, s, target, ccw, false);
        double mismatch = std::fabs(std::hypot(s.x - c.x, s.y - c.y) - std::hypot(target.x - c.x, target.y - c.y));
        double score = mismatch + (std::fabs(sweep) > std::numbers::pi / 2 + 1e-6 ? 1e6 : 0);
        if (best < 0 || score < best) {
          best = score;
          centre = c;
        }
      }
    }
  }
  double sweep = sweep_angle(centre, s, target, ccw, full);
  double r0 = std::hypot(s.x - centre.x, s.y - centre.y);
  double r1 = std::hypot(target.x - centre.x, target.y - centre.y);
  // The two radii can differ slightly, so both SVG radii use their mean.
  std::string radius = number_text((r0 + r1) / 2);
  // The rotation and large-arc flags are 0 and the sweep flag is 1 for counterclockwise. Each
  // piece written spans at most half a turn, so large-arc can stay 0.
  std::string flags = std::string(" 0 0 ") + (ccw ? '1' : '0') + ' ';
  ArcPath arc{centre, full, {}};
  // Past half a turn, the arc first goes to the point halfway round. Three quarters
  // counterclockwise from (1,0) about (0,0) passes (-0.7071, 0.7071); a full circle passes (-1,0).
  if (std::fabs(sweep) > std::numbers::pi) {
    double a = std::atan2(s.y - centre.y, s.x - centre.x) + sweep / 2;
    double r = (r0 + r1) / 2;
    PointMM mid{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    arc.path += 'A' + radius + ' ' + radius + flags + number_text(mid.x) + ' ' + number_text(mid.y);
  }
  arc.path += 'A' + radius + ' ' + radius + flags + number_text(target.x) + ' ' + number_text(target.y);
  return arc;
}

std::string swept_rectangle_path(PointMM start, PointMM end, double width, double height) {
  double w = width / 2;
  double h = height / 2;
  std::vector<PointMM> points;
  for (PointMM p : {start, end}) {
    for (PointMM c : {PointMM{-w, -h}, PointMM{w, -h}, PointMM{w, h}, PointMM{-w, h}}) {
      points.push_back({p.x + c.x, p.y + c.y});
    }
  }
  // The monotone chain needs points sorted by x, then y. The lower hull is built left to right,
  // keeping only left turns (cross > 0), so collinear and repeated points are dropped. Along an
  // axis, the four middle corners fall away.
  std::sort(points.begin(), points.end(), [](PointMM a, PointMM b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](PointMM o, PointMM a, PointMM b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<PointMM> hull(points.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The upper hull walks back from the last point. t stops it from popping points of the lower
  // hull.
  for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  // The chain ends on the first point again, so that copy is removed.
  hull.resize(k > 1 ? k - 1 : k);
  std::string d;
  for (size_t i = 0; i < hull.size(); ++i) {
    d += (i == 0 ? 'M' : 'L') + number_text(hull[i].x) + ' ' + number_text(hull[i].y);
  }
  d += 'Z';
  return d;
}

}  // namespace kestrow::preview
