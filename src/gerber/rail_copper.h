#pragma once
// Copper on the panel rails and the three fiducials near the panel's corners.

#include <vector>

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/grid_length.h"
#include "panel/layout_fiducials.h"

namespace kestrow {

/// Writes the rail copper rectangles of the layout (RailCopper::outer or ::inner) as filled regions, each
/// side rounded to the layer's grid part by part. A rectangle whose sides cross on that grid is left out:
/// it would put copper outside the panel or over the holes it should avoid.
void write_rail_copper(OutputFile& out, const LayerFile& layer, const std::vector<GridRect>& rects);

/// Flashes the fiducials of `side` with the layer's circle aperture of their diameter, or of their mask
/// opening in solder mask layers. Writes nothing when there are none or the layer has no such aperture.
void write_fiducials(OutputFile& out, const LayerFile& layer, const std::vector<Fiducial>& fiducials, BoardSide side);

}  // namespace kestrow
