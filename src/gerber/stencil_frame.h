#pragma once
// The outline of the solder-paste stencil and the features by which its printing fixture holds it.

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/layout_stencil.h"

namespace kestrow {

/// Writes the stencil frame of the layout into a paste layer and reports the stencil size. The eC frame:
/// its two registration holes with the layer's 5 mm aperture, centred on this file's grid between the
/// rail centre lines, then its rectangular outline. The placeAll frame: one closed outline with U-shaped
/// slots (round ends) cut into its bottom and top edges, placed symmetrically about the outline's middle.
/// The outline needs the layer's outline aperture; without it only the holes are written. Writes and
/// reports nothing for a layout without a stencil frame.
void write_stencil_frame(OutputFile& out, const LayerFile& layer, const StencilLayout& stencil);

}  // namespace kestrow
