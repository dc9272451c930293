#pragma once
// Copper on the panel rails and the three fiducials near the panel's corners.

#include "panel/layout_fiducials.h"
#include "panel/settings.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// Writes filled copper regions on every rail of the panel, each one `inset` mm inside the rail's outer
/// and inner edges, with room left at the rail ends for the tooling holes (when `tooling` is present), the
/// fiducials (when `fiducial` is present) and, with an eC stencil frame, between its registration holes.
/// Side-rail copper runs only beside the boards when the panel also has bottom and top rails. A region with
/// no room between its clearances is left out. Lengths are millimetres; the panel's lower-left corner is
/// `frame_origin` and its outer size `panel_size`.
void write_rail_copper(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                       double spacing_x, double spacing_y, double rail_x, double rail_y, double fiducial,
                       double tooling, double inset, const FrameSpec& frame);

/// Flashes the fiducials of `side` with the layer's circle aperture of their diameter, or of their mask
/// opening in solder mask layers. Writes nothing when there are none or the layer has no such aperture.
void write_fiducials(OutputFile& out, const LayerFile& layer, const std::vector<Fiducial>& fiducials,
                     BoardSide side);

}  // namespace kestrow
