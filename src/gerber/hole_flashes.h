#pragma once
// The panel's own non-plated holes in a drill layer written as a Gerber file: one flash per hole, with the
// circle aperture of its diameter.

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// Flashes the layout's mouse-bites (at every copy's tabs and across the side rails), tooling holes and eC
/// registration holes into a Gerber drill layer, in the order the drill writer drills them. A hole size
/// without a circle aperture in the layer's header is reported and its holes are left out; so are tab and
/// rail rows the layout found too narrow for one hole, as the drill writer names them.
void write_hole_flashes(OutputFile& out, const LayerFile& layer, const PanelLayout& layout);

}  // namespace kestrow
