#pragma once
// "-fit": the grid, and the turn when none is given, that puts the most copies of the board into the
// largest panel a board house or stencil printer takes.

#include <optional>

#include "layers/layer_store.h"
#include "panel/settings.h"

namespace kestrow {

/// The board's size as the analysis will measure it: the envelope of the (single) profile layer's outline,
/// snapped and straightened to `tolerance`, in millimetres, before any turn. Nothing when the store holds
/// no single measurable profile (the analysis then reports why).
std::optional<PointMM> measure_board(const LayerStore& store, double tolerance);

/// Settles `settings` for "-fit" (fit_width above zero) from the unturned board's size: with "-grid", that
/// grid, else the one with the most copies, with the turn given or, when none is, 0 or 90 degrees (the one
/// with more copies; unturned on a tie). Reports the choice ("Fit: ...") and answers true; false after an
/// error naming the smallest panel one board (or the given grid) needs.
bool choose_fit(PanelSettings& settings, PointMM board);

}  // namespace kestrow
