#pragma once
// The board layers kept to the board: what a layer draws off the board would land on the neighbouring
// copies or the rails of the panel, and a layer that draws the board's outline too is one profile too many.

#include "layers/layer_store.h"
#include "panel/panel_layout.h"
#include "panel/settings.h"

namespace kestrow {

/// Leaves the objects of every Gerber layer but the profile that lie wholly beyond half the spacing around
/// the board out of that layer, with one warning per layer (how many, and where); objects kept that reach a
/// neighbouring copy or a rail get a warning of the same kind. A layer whose every object lies off the board
/// is an error: it does not line up with the outline. `settings` are the checked ones (a V-cut axis
/// has no spacing) and `layout` holds the measured board; its copper (what the tabs keep clear of) is read
/// from the kept layers into it.
void keep_layers_to_board(LayerStore& store, const PanelSettings& settings, PanelLayout& layout);

}  // namespace kestrow
