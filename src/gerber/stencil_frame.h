#pragma once
// The outline of the solder-paste stencil and the features by which its printing fixture holds it.

#include "panel/settings.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// Writes the stencil for the eC registration system into a paste layer: two 5 mm registration holes 30 mm
/// beyond the centre line of the rail of `frame.edge`, `frame.distance` mm apart and centred on the panel,
/// and the stencil's rectangular outline, 20 mm beyond the panel along that rail and 49 mm across it.
/// Reports the stencil size. Writes and reports nothing when the frame names no rail (edge 0).
void write_ec_stencil_frame(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                            double rail_x, double rail_y, const FrameSpec& frame);

/// Writes the stencil for the placeAll clamping frame into a paste layer: an outline 20 mm beyond the panel
/// left and right and 50 mm below and above it, drawn as one closed contour with U-shaped slots (5 mm wide,
/// 8 mm deep, round ends) at the pitch `frame.distance` cut into its bottom and top edges, placed
/// symmetrically about the outline's middle. Reports the stencil size.
void write_placeall_stencil_frame(OutputFile& out, const LayerFile& layer, PointMM frame_origin,
                                  PointMM panel_size, const FrameSpec& frame);

}  // namespace kestrow
