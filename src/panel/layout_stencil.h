#pragma once
// The solder-paste stencil's frame: its outline and the features by which its printing fixture holds it.

#include "panel/grid_length.h"
#include "panel/settings.h"

namespace kestrow {

/// The stencil frame as placed in the paste layers. The eC frame has two registration holes, centred
/// between the centre lines of the rails at both ends of the frame's rail; the placeAll frame has U-shaped
/// slots cut into its bottom and top edges at a pitch, placed symmetrically about the outline's middle.
/// Writers centre the holes and slots on their own grid, so that they stay symmetric there.
struct StencilLayout {
  FrameKind kind = FrameKind::None;  // FrameKind::None: no stencil frame (also an eC frame that names no rail)
  PointMM size;                      // the stencil's outer size (mm), reported when it is written
  GridRect outline;                  // the outline's corners, each side one part

  // eC: the registration holes.
  bool holes_along_x = true;  // the holes lie on a bottom or top rail, side by side along x
  GridLength hole_low;        // the centre lines the holes are centred between, along their direction
  GridLength hole_high;
  GridLength hole_line;  // the holes' coordinate across: the rail's centre line, moved outward
  double hole_half_distance = 0.0;
  double hole_diameter = 0.0;

  // placeAll: the slots.
  double slots_wanted = 0.0;  // how many slots the outline's width asks for at the pitch (at least 1 is cut)
  double slot_pitch = 0.0;
  double slot_radius = 0.0;  // half the slot's width: its round end's radius
  double slot_depth = 0.0;   // round end included
};

/// The stencil frame of the settings' frame option for the panel whose lower-left corner is `frame_origin`:
/// eC, 20 mm beyond the panel along the rail with the holes and 49 mm across it, the holes 30 mm outward
/// from that rail's centre line and `frame.distance` apart; placeAll, 20 mm beyond the panel left and right
/// and 50 mm below and above it, with 5 mm slots 8 mm deep every `frame.distance` mm.
StencilLayout place_stencil(const PanelSettings& settings, PointMM frame_origin, PointMM panel_size);

}  // namespace kestrow
