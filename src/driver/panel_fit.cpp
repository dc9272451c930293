/*
 * Works out the "-fit" choice. measure_board finds the one Gerber profile layer, cleans a copy of
 * its statements the way the analysis would, and gives the outline's envelope in millimetres.
 * choose_fit then tries each allowed turn, counts how many columns and rows stay within fit_width
 * × fit_height (give or take kFitSlack), keeps the turn with the most copies and writes the grid
 * and turn back into the settings. Every trial panel is sized by panel_size_of on a settings copy
 * that holds the trial grid, so the fit test and the final report measure the panel the same way.
 */
#include "driver/panel_fit.h"

#include <cmath>
#include <span>
#include <string>

#include "driver/panel_setup.h"
#include "gerber/gerber_file.h"
#include "gerber/outline_joins.h"
#include "gerber/outline_reader.h"
#include "gerber/profile.h"
#include "layers/layer_kind.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// A panel is taken when it is no larger than the limit, to a thousandth of a micrometre.
constexpr double kFitSlack = 1e-6;

// The settings come by value, so the trial grid never reaches the caller's settings; panel_size_of
// adds whatever rails and gaps those settings hold.
PointMM panel_of(PanelSettings s, PointMM board, int columns, int rows) {
  s.columns = columns;
  s.rows = rows;
  return panel_size_of(s, board);
}

// Both axes must be within the limit plus the slack, so a panel of 100.0000005 mm still fits a 100
// mm limit.
bool fits(PointMM panel, const PanelSettings& s) {
  return panel.x <= s.fit_width + kFitSlack && panel.y <= s.fit_height + kFitSlack;
}

// The most copies along one axis: the panel grows by a board and a gap per copy.
int most_along(PanelSettings s, PointMM board, bool x_axis) {
  // Grows one copy at a time with the other axis held at 1, until the next copy would overstep the
  // limit; n is then the number that fitted, or 0 when even one board does not. The 100000 cap
  // ends the loop even if extra copies never make the panel larger.
  int n = 0;
  while (n < 100000) {
    PointMM panel = panel_of(s, board, x_axis ? n + 1 : 1, x_axis ? 1 : n + 1);
    if ((x_axis ? panel.x : panel.y) > (x_axis ? s.fit_width : s.fit_height) + kFitSlack) break;
    ++n;
  }
  return n;
}

// The board's size on the panel when turned by `rotation`.
PointMM turned_size(PointMM board, int rotation) {
  // Only 90 and 270 swap width and height; any other value keeps the board's size.
  return rotation == 90 || rotation == 270 ? PointMM{board.y, board.x} : board;
}

std::string turn_text(int rotation) {
  return rotation == 0 ? std::string("not turned") : "turned by " + std::to_string(rotation) + "\u00b0";
}

}  // namespace

// The scan ends at the first index for which at() answers null; both a second Gerber profile and
// no profile at all give nothing.
std::optional<PointMM> measure_board(const LayerStore& store, double tolerance) {
  const LayerFile* profile = nullptr;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber || layer_kind_of(file->file_function) != LayerKind::Profile) continue;
    if (profile != nullptr) return std::nullopt;
    profile = file;
  }
  if (profile == nullptr) return std::nullopt;
  // A probe that shares the profile's statements: the profile itself is measured again by the analysis.
  LayerFile probe;
  // The probe gets only the name, the header count and the statements, so the steps below change
  // the copy and leave the stored profile untouched.
  probe.name = profile->name;
  probe.header_count = profile->header_count;
  probe.lines = profile->lines;
  std::string quiet;
  Rect envelope{};
  {
    // The cleanup steps' messages go into `quiet` and are not shown.
    ReportCapture capture(quiet);
    // Ends are joined at the larger of `tolerance` and the file's own drawing tolerance, before
    // snapping, straightening, merging and reading.
    join_outline_ends(probe, std::max(tolerance, drawing_tolerance(probe)));
    snap_profile(probe, tolerance);
    straighten_profile(probe, tolerance);
    merge_profile_segments(probe);
    Outline outline = read_outline(probe);
    if (!outline.traced) return std::nullopt;
    envelope = outline.envelope;
  }
  Unit unit = gerber_unit(probe);
  int decimals = gerber_decimals_quiet(probe);
  // Without a unit or a decimal count, file coordinates cannot be turned into millimetres.
  if (unit == Unit::None || decimals == 0) return std::nullopt;
  // The extent is taken as a long before conversion: for example, xmin -5000 and xmax 95000 give
  // 100000 file units.
  return PointMM{file_coord_to_mm(static_cast<long>(envelope.xmax) - envelope.xmin, unit, decimals),
                 file_coord_to_mm(static_cast<long>(envelope.ymax) - envelope.ymin, unit, decimals)};
}

bool choose_fit(PanelSettings& s, PointMM board) {
  // A given turn is the only one tried. Without one, 0 is tried before 90, and only a strictly
  // larger count replaces the best, so a tie keeps 0.
  const int turns_given[] = {s.rotation};
  const int turns_free[] = {0, 90};
  const bool free = !s.rotation_given;
  int best_copies = 0, best_rotation = s.rotation, best_columns = 0, best_rows = 0;
  // The smallest panel that is refused: one board, or the grid as given, the turn that needs less.
  PointMM smallest{0, 0};
  int smallest_rotation = s.rotation;
  for (int rotation : free ? std::span<const int>(turns_free) : std::span<const int>(turns_given)) {
    PointMM size = turned_size(board, rotation);
    // With -grid the given grid is kept; otherwise each axis gets its own most_along count.
    int columns = s.grid_given ? s.columns : most_along(s, size, true);
    int rows = s.grid_given ? s.rows : most_along(s, size, false);
    PointMM need = panel_of(s, size, s.grid_given ? s.columns : 1, s.grid_given ? s.rows : 1);
    // The first turn always sets `smallest`; a later turn replaces it only when its area is
    // smaller by more than the slack.
    if (smallest.x == 0 || need.x * need.y < smallest.x * smallest.y - kFitSlack) {
      smallest = need;
      smallest_rotation = rotation;
    }
    // A given grid that is too large, or a board that does not fit even once, skips this turn.
    if (columns < 1 || rows < 1 || !fits(panel_of(s, size, columns, rows), s)) continue;
    long copies = static_cast<long>(columns) * rows;
    if (copies > best_copies) {
      best_copies = static_cast<int>(copies);
      best_rotation = rotation;
      best_columns = columns;
      best_rows = rows;
    }
  }
  // No turn fitted, so the error names the limits, what was needed and the turn of the smallest
  // need, for example "one board needs a panel of 120.00 × 80.00 mm (turned by 90°)".
  if (best_copies == 0) {
    std::string what = s.grid_given ? "a " + std::to_string(s.columns) + " \u00d7 " + std::to_string(s.rows) + " grid"
                                    : std::string("one board");
    report(Error, "No panel fits in %.2f \u00d7 %.2f mm: %s needs a panel of %.2f \u00d7 %.2f mm (%s).", s.fit_width,
           s.fit_height, what.c_str(), smallest.x, smallest.y, turn_text(smallest_rotation).c_str());
    return false;
  }
  s.columns = best_columns;
  s.rows = best_rows;
  s.rotation = best_rotation;
  // With the grid and turn now written back, the panel is sized again for the report.
  PointMM panel = panel_of(s, turned_size(board, best_rotation), best_columns, best_rows);
  report(Info, "Fit: %d \u00d7 %d, %s, panel %.2f \u00d7 %.2f mm", best_columns, best_rows,
         turn_text(best_rotation).c_str(), panel.x, panel.y);
  return true;
}

}  // namespace kestrow
