#pragma once
// What a board house would refuse or spoil on a V-cut panel, told once each, with the numbers.

#include "layers/layer_store.h"
#include "panel/panel_layout.h"
#include "panel/settings.h"

namespace kestrow {

/// Below this panel width or height board houses do not V-cut (mm).
inline constexpr double kVcutMinPanel = 70.0;
/// Copper keeps at least this far from a cut line (mm).
inline constexpr double kVcutCopperClearance = 0.4;

/// The warnings of a V-cut panel, after the analysis: the panel under 70 x 70 mm; the copper of each board
/// layer in `store` that comes closer than 0.4 mm to a cut line (the layer and how close); a board outline
/// that is not straight along an edge on a cut line (its corners will be routed). Nothing without V-cuts.
void check_vcut_panel(const LayerStore& store, const PanelSettings& settings, const PanelLayout& layout);

}  // namespace kestrow
