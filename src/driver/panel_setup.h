#pragma once
// Between the load and the output pass: the option checks and clamps, the classification of every loaded
// file, the board and panel geometry, the tabs, and the apertures and tools the panel features need.

#include <array>

#include "font/stroke_font.h"
#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "panel/panel_layout.h"
#include "panel/tab_settling.h"
#include "panel/settings.h"

namespace kestrow {

/// How many loaded files there are of each LayerKind.
struct LayerCounts {
  std::array<int, kLayerKindCount> per_kind{};

  int& operator[](LayerKind kind) { return per_kind[static_cast<size_t>(kind)]; }
  int operator[](LayerKind kind) const { return per_kind[static_cast<size_t>(kind)]; }
};

/// The panel's size from the board's size, the grid, the spacing and the rails.
PointMM panel_size_of(const PanelSettings& settings, PointMM board_size);

/// The option checks and clamps; a grid without columns or rows is fatal.
void check_settings(PanelSettings& settings);

/// The analysis pass over every file of `store`, each file turned first when the settings turn the board; the
/// profile's outline and the board and panel sizes it gives go into `layout`.
/// False when the run must end with "Processing aborted" (a drill file could not be normalised, a file
/// could not be turned).
bool analyse_layers(LayerStore& store, PanelSettings& settings, PanelLayout& layout, LayerCounts& counts);

/// The closing checks; false when the run cannot go on: no tab was set up (a single board without rails
/// says there is nothing to panelize), or an axis with neighbours or rails has no tab left.
bool close_analysis(PanelSettings& settings, const PanelLayout& layout, const LayerCounts& counts);

/// The panel as the writers will place it, around the board the analysis measured into `layout`: the grid of copies and
/// the frame, with the tabs settled against the profile layer's outline in `store` (a default tab that does not fit
/// moves to the nearest stretch that takes it clear of copper; the others that no edge takes are reported and left out)
/// and the mouse-bites with them, and the label placed as `font` measures its text (no label without a
/// font). The copper the tabs keep clear of is the layout's when it holds it (given up then), else read
/// from `store`. An axis with neighbours or rails that keeps no tab is a warning while every board hangs on the
/// other axis; false, after an error naming the board edges, when a board would be held by nothing.
bool settle_panel_layout(const LayerStore& store, const PanelSettings& settings, PanelLayout& layout,
                         const StrokeFont* font = nullptr);

}  // namespace kestrow
