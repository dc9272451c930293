/*
 * Finds room on the rails for legend texts. rail_obstacles gathers the fiducials and holes as
 * circles. keeps_clear tests one box against those circles, the cut lines and the texts placed
 * earlier. clear_shift walks outward from the box's own place in 0.05 mm steps, trying both
 * directions at each step, and returns the first shift keeps_clear accepts within the given range.
 * Callers append each placed box to the obstacles' texts so that later texts avoid it.
 */
#include "panel/legend_room.h"

#include <algorithm>
#include <cmath>

namespace kestrow {

namespace {

// The steps in which a text is moved along its rail (mm).
constexpr double kStep = 0.05;

// How far `v` lies outside [low, high]; 0 inside.
double outside(double v, double low, double high) { return std::max({low - v, v - high, 0.0}); }

// Two intervals clash only when they come closer than gap. A zero-width interval stands for a cut
// line's position.
bool overlaps(double a_low, double a_high, double b_low, double b_high, double gap) {
  return a_low < b_high + gap && b_low < a_high + gap;
}

TextBox shifted(TextBox box, double by) {
  if (box.along_x) {
    box.xmin += by;
    box.xmax += by;
  } else {
    box.ymin += by;
    box.ymax += by;
  }
  return box;
}

}  // namespace

LegendObstacles rail_obstacles(const std::vector<Fiducial>& fiducials, const std::vector<PanelHole>& tooling,
                               const std::vector<PanelHole>& registration) {
  LegendObstacles obstacles;
  for (const Fiducial& f : fiducials) {
    obstacles.round.push_back({f.at.mm(), std::max(f.diameter, f.mask_opening) / 2});
  }
  for (const std::vector<PanelHole>* holes : {&tooling, &registration}) {
    for (const PanelHole& h : *holes) obstacles.round.push_back({h.at.mm(), h.diameter / 2});
  }
  return obstacles;
}

bool keeps_clear(const TextBox& box, const LegendObstacles& obstacles) {
  for (const RoundFeature& f : obstacles.round) {
    // dx and dy measure from the circle's centre to the box's nearest point and are 0 inside the
    // box, so hypot gives the centre-to-box distance.
    const double dx = outside(f.centre.x, box.xmin, box.xmax);
    const double dy = outside(f.centre.y, box.ymin, box.ymax);
    if (std::hypot(dx, dy) < f.radius + kLegendClearance) return false;
  }
  for (const CutLine& line : obstacles.lines) {
    const double low = std::min(line.from, line.to);
    const double high = std::max(line.from, line.to);
    // A line blocks the box only when it passes within kLegendLineClearance across the box and its
    // own span strictly overlaps the box along its length. A line that merely ends at the box's
    // edge does not count.
    const bool crosses = line.vertical ? overlaps(box.xmin, box.xmax, line.at, line.at, kLegendLineClearance) &&
                                             overlaps(box.ymin, box.ymax, low, high, 0.0)
                                       : overlaps(box.ymin, box.ymax, line.at, line.at, kLegendLineClearance) &&
                                             overlaps(box.xmin, box.xmax, low, high, 0.0);
    if (crosses) return false;
  }
  for (const TextBox& other : obstacles.texts) {
    if (overlaps(box.xmin, box.xmax, other.xmin, other.xmax, kLegendClearance) &&
        overlaps(box.ymin, box.ymax, other.ymin, other.ymax, kLegendClearance)) {
      return false;
    }
  }
  return true;
}

std::optional<double> clear_shift(const TextBox& box, const LegendObstacles& obstacles, double low, double high) {
  const double begin = box.along_x ? box.xmin : box.ymin;
  const double end = box.along_x ? box.xmax : box.ymax;
  // most is the larger of the room left below and above the box, the largest shift that could
  // still fit.
  const double most = std::max(begin - low, high - end);
  for (double by = 0.0; by <= most + kStep / 2; by += kStep) {
    // At each step the positive shift is tried before the negative one, so a tie goes to the
    // higher coordinate.
    for (double shift : {by, -by}) {
      // The 1e-9 slack lets a box ending exactly at low or high pass despite the rounding in the
      // summed steps.
      if (begin + shift < low - 1e-9 || end + shift > high + 1e-9) continue;
      if (keeps_clear(shifted(box, shift), obstacles)) return shift;
      if (by == 0.0) break;
    }
  }
  return std::nullopt;
}

}  // namespace kestrow
