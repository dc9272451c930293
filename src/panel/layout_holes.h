#pragma once
// Where the holes the panel adds to the non-plated drill file go.

#include <vector>

#include "panel/anchored_point.h"
#include "panel/settings.h"

namespace kestrow {

/// What a hole of the panel is for.
enum class HoleKind { Tooling, Registration, MouseBite };

/// A hole the panel adds to the non-plated drill file.
struct PanelHole {
  HoleKind kind = HoleKind::Tooling;
  AnchoredPoint at;
  double diameter = 0.0;  // mm
};

/// The four tooling holes on the rail centre lines near the panel's corners, in drilling order: bottom
/// left, bottom right, top left, top right. Where one kind of rail is missing, the other kind's width sets
/// the inset in both directions. None without rails or without a tooling size.
std::vector<PanelHole> place_tooling_holes(const PanelSettings& settings, PointMM board_origin, PointMM panel_size);

}  // namespace kestrow
