#pragma once
// Step-and-repeat of a Gerber layer: its body written once per board, shifted by the board's offset.

#include <optional>

#include "gerber/copy_state.h"
#include "gerber/layer_copy_plan.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// Where the output of one layer stands between its copies.
struct CopyContext {
  bool started = false;  // false right after the header: the output is then in the body's own start state
  CopyState state;       // after the last copy, its point in output coordinates
  // The layer's body as read for the first copy, written again for every later one: a caller whose
  // statement list changes between copies (the profile, with each board's tabs) resets it first.
  std::optional<CopyPlan> plan;
};

/// Writes the body once shifted by the offset: coordinate values move, everything else is copied as it
/// is; object attributes, attribute deletions and program stops are dropped; writing stops before "M02*". A copy that
/// does not follow the header directly first says again what the body relies on and the copy before it changed (current
/// point, aperture, interpolation and quadrant mode, polarity), and its first coordinate statement carries both
/// coordinates. Returns false, after an error message naming the file and the statement, when a shifted coordinate
/// would leave the 32-bit range (the copy stops there; the output is then incomplete).
bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm, CopyContext& context);

/// The same, with the offset rounded to the nearest file unit whichever its sign: the boards of a panel of
/// several designs move by negative offsets as well, which the rounding of the copies of one board (add a
/// half, cut toward zero) would move a unit too far.
bool write_layer_copy_nearest(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm,
                              CopyContext& context);

/// One copy written right after the header.
bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm);

/// Writes "M02*" and its line end, the last statement of every Gerber output file.
void write_end_of_file(OutputFile& out);

}  // namespace kestrow
