#pragma once
// Where the copper of a layer lies, and how close it comes to given straight lines: the V-cut lines and the
// tabs, which a board house wants copper to keep clear of.

#include <vector>

#include "geometry/cut_line.h"
#include "layers/layer_store.h"
#include "panel/copper_keepout.h"

namespace kestrow {

/// The smallest distance in millimetres between the copper the layer's body puts on film and any of the
/// lines; 0 when copper touches or crosses one, and a negative value when there is no copper or no line.
/// Draws and flashes count with their aperture's extent (circle, rectangle, obround and polygon apertures;
/// others as points), region outlines with none; an arc counts along its whole sweep.
double copper_clearance(const LayerFile& layer, const std::vector<CutLine>& lines);

/// The copper the layer's body puts on film, in millimetres: each draw and flash with its aperture's half
/// extent (as copper_clearance takes them), each region outline as lines without width.
std::vector<CopperShape> copper_shapes(const LayerFile& layer);

}  // namespace kestrow
