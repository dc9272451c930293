#pragma once
// Where the panel's three fiducial marks go.

#include <vector>

#include "panel/anchored_point.h"
#include "panel/settings.h"

namespace kestrow {

/// Which side of the panel a feature lies on.
enum class BoardSide { Top, Bottom };

/// A fiducial mark on a rail: a copper dot of `diameter` on its side, with a solder-mask opening of
/// `mask_opening` around it and the same dot in that side's paste layer.
struct Fiducial {
  BoardSide side = BoardSide::Top;
  AnchoredPoint at;  // anchored at a corner of the panel
  double diameter = 0.0;
  double mask_opening = 0.0;
};

/// The fiducials of both sides, top first, three per side: bottom-left, top-left and top-right on bottom
/// and top rails; bottom-left, top-left and bottom-right on side rails only. With a rail pair of one kind
/// only, the tooling holes take the rail ends and the fiducials move one rail width further in. None
/// without a fiducial size, without rails, or when no rail is three fiducials wide.
std::vector<Fiducial> place_fiducials(const PanelSettings& settings, PointMM frame_origin, PointMM panel_size);

}  // namespace kestrow
