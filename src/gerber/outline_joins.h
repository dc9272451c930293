#pragma once
// Outline pieces whose ends nearly meet: a CAD tool that writes an outline as many short strokes rounds each
// end on its own, so neighbouring ends can miss each other by a fraction of a micrometre. Joined here, before
// the outline is snapped and read, so the contour stays closed.

#include <cstddef>

#include "layers/layer_store.h"

namespace kestrow {

/// The tolerance the drawing itself allows, in millimetres: a quarter of the thinnest line the outline is
/// drawn with (its circle and rectangle apertures that draw); ends that near lie inside each other's stroke.
/// 0 when no draw names an aperture of a known width.
double drawing_tolerance(const LayerFile& profile);

/// Moves every end a draw or move of the body reaches onto an earlier end within `tolerance_mm` of it (the
/// nearest), so pieces that nearly meet share their end. Ends are not chained: an end joins the first end
/// it comes near, never an end that was itself moved, so a run of tiny strokes is not pulled into one point.
/// Returns how many statements were moved.
size_t join_outline_ends(LayerFile& profile, double tolerance_mm);

}  // namespace kestrow
