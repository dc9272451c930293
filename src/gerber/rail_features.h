#pragma once
// What the rails carry on each kind of layer: rail copper on copper layers, fiducials with their mask and
// paste openings on the side they belong to, the stencil frame on paste layers.

#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// Writes the rails' features of `layout` that a layer of `kind` carries, with `layer`'s apertures.
void write_rail_features(OutputFile& out, const LayerFile& layer, LayerKind kind, const PanelLayout& layout);

}  // namespace kestrow
