#pragma once
// Room on the rails for the texts the panel adds to the legend (the label, the V-CUT notes): clear of the
// fiducials and their mask openings, the tooling and registration holes, the cut lines and each other.

#include <optional>
#include <vector>

#include "panel/layout_fiducials.h"
#include "panel/layout_holes.h"
#include "panel/vcut_lines.h"

namespace kestrow {

/// How far a text keeps from a round feature or another text (mm).
constexpr double kLegendClearance = 0.5;
/// How far a text keeps from a cut line crossing its rail (mm): a note stands this close beside its own.
constexpr double kLegendLineClearance = 0.25;

/// A text's box on the panel (mm); it moves along x when `along_x`, else along y.
struct TextBox {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  bool along_x = true;
};

/// A round feature the texts keep clear of.
struct RoundFeature {
  PointMM centre;
  double radius = 0.0;
};

/// What the texts on the rails keep clear of.
struct LegendObstacles {
  std::vector<RoundFeature> round;  // fiducials (their mask openings), tooling and registration holes
  std::vector<CutLine> lines;       // the V-cut lines, which the notes keep clear of (the label may cross them)
  std::vector<TextBox> texts;       // the texts placed so far
};

/// The fiducials (their mask openings, the larger of dot and opening), tooling and registration holes.
LegendObstacles rail_obstacles(const std::vector<Fiducial>& fiducials, const std::vector<PanelHole>& tooling,
                               const std::vector<PanelHole>& registration);

/// Whether `box` keeps clear of every obstacle.
bool keeps_clear(const TextBox& box, const LegendObstacles& obstacles);

/// The smallest shift of `box` along its rail (either way) that keeps it clear of every obstacle while it
/// stays within [low, high] along the rail; nothing when no shift does.
std::optional<double> clear_shift(const TextBox& box, const LegendObstacles& obstacles, double low, double high);

}  // namespace kestrow
