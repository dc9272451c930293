#pragma once
// The copper on the panel's rails.

#include <vector>

#include "panel/grid_length.h"
#include "panel/settings.h"

namespace kestrow {

/// The filled copper rectangles on the rails, in writing order (bottom, top, left, right rail). Outer copper
/// layers keep room for the fiducials; inner layers carry none, so their copper runs on. A writer leaves out a
/// rectangle whose sides cross once rounded to its grid: the clearances left it no room.
struct RailCopper {
  std::vector<GridRect> outer;
  std::vector<GridRect> inner;
};

/// The rail copper of the panel whose lower-left corner is `frame_origin`: each rectangle 1 mm inside its
/// rail's outer and inner edges, with room at the rail ends for the tooling holes and the fiducials and,
/// with an eC stencil frame, between its registration holes. Side-rail copper runs only beside the boards
/// when the panel also has bottom and top rails. None unless a rail is at least 3 mm wide.
RailCopper place_rail_copper(const PanelSettings& settings, PointMM frame_origin, PointMM panel_size);

}  // namespace kestrow
