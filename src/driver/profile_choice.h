#pragma once
// One profile for the panel. A board set may hold several files that read as the board's outline (two
// mechanical layers, an outline and a fabrication drawing with a frame); the panel is cut along one of them.

#include "layers/layer_store.h"

namespace kestrow {

/// Among the Gerber files that read as the profile, keeps the one that is the board's outline: set by hand
/// with -layer, else the closed outline that encloses the board's copper and draws nothing else. A drawing
/// (a frame with text, dimension lines) is not an outline. The others are taken out of the store, each with
/// a warning naming it: they are left out of the panel. False, after an error naming two candidates and
/// the -layer option, when no single one stands out.
bool choose_profile(LayerStore& store);

}  // namespace kestrow
