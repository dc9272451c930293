#pragma once
// Deciding the coordinate format of a drill file that does not declare it, from the board it belongs to:
// the right format puts the holes on the copper pads and inside the outline.

#include <functional>
#include <optional>
#include <vector>

#include "excellon/excellon_format.h"
#include "layers/layer_store.h"

namespace kestrow {

/// A point in millimetres.
struct PointOnBoard {
  double x = 0.0;
  double y = 0.0;
};

/// What a drill format is checked against: the board's envelope and the centres of its copper flashes, in
/// millimetres. `known` is false until the profile has been measured.
struct DrillBoard {
  bool known = false;
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  std::vector<PointOnBoard> pads;  // sorted by x before use (sort_pads)
  /// Adds the pads when a format is first to be guessed (then it is dropped): finding every flash of the
  /// copper layers is work that a run whose drill files declare their format never needs.
  std::function<void(std::vector<PointOnBoard>& pads)> find_pads;
};

/// How the holes of a drill file land on the board when read in one format (at most the first few thousand
/// holes are looked at).
struct DrillFit {
  size_t holes = 0;    // holes read
  size_t inside = 0;   // of them inside the envelope (with a small margin)
  size_t on_pads = 0;  // of them on a pad's centre
};

/// Reads the holes in `format`; statements already in decimal form are read as they stand.
DrillFit drill_format_fit(const LayerFile& drill, const DrillFormat& format, const DrillBoard& board);

/// Sorts the pads by x, as guess_drill_format expects them.
void sort_pads(DrillBoard& board);

/// The format under which most holes of the body land on a pad, then most inside the envelope; on a tie
/// the usual format of the unit comes first. The declared facts (unit, zero mode, digits) are kept where
/// given and tried where not. Nothing when no hole lands on a pad or inside the envelope in any of them.
std::optional<DrillFormat> guess_drill_format(const LayerFile& drill, const DrillFormat& declared,
                                              const DrillBoard& board);

}  // namespace kestrow
