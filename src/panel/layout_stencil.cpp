/*
 * Builds the solder-paste stencil frame from the settings' frame option. An eC frame gets an
 * outline with fixed margins and two registration holes on a line outside the chosen rail. A
 * placeAll frame gets a wider outline and the figures for its slots. Any other kind returns the
 * default layout, with kind None. The outline corners and hole coordinates are GridLength values,
 * which keeps each part separate for a writer's rounding.
 */
#include "panel/layout_stencil.h"

#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

constexpr double kRegistrationOffset = 30.0;  // outward from the rail's centre line
constexpr double kEcMarginAlong = 20.0;       // beside the panel along the rail with the holes
constexpr double kEcMarginAcross = 49.0;      // beside the panel across that rail

constexpr double kPlaceAllMarginX = 20.0;
constexpr double kPlaceAllMarginY = 50.0;
constexpr double kSlotRadius = 2.5;
constexpr double kSlotDepth = 8.0;       // round end included
constexpr double kSlotFreeWidth = 10.0;  // width of the outline that holds no slot

GridRect outline_of(PointMM origin, PointMM size, double margin_x, double margin_y) {
  return {GridLength(origin.x - margin_x), GridLength(origin.y - margin_y), GridLength(origin.x + size.x + margin_x),
          GridLength(origin.y + size.y + margin_y)};
}

}  // namespace

StencilLayout place_stencil(const PanelSettings& s, PointMM origin, PointMM size) {
  StencilLayout stencil;
  const FrameSpec& frame = s.frame;
  if (frame.kind == FrameKind::EC) {
    const bool bottom_or_top = frame.edge == Edge::Bottom || frame.edge == Edge::Top;
    const bool left_or_right = frame.edge == Edge::Left || frame.edge == Edge::Right;
    // An eC frame whose edge names no rail returns kind None, with no outline and no holes.
    if (!bottom_or_top && !left_or_right) return stencil;
    stencil.kind = FrameKind::EC;
    stencil.holes_along_x = bottom_or_top;
    if (bottom_or_top) {
      stencil.hole_low = GridLength(origin.x + s.rail_x / 2);
      stencil.hole_high = GridLength(origin.x + size.x - s.rail_x / 2);
      // The hole line lies 30 mm past the rail's centre line, below a bottom rail or above a top
      // one; the left and right branch mirrors this along x.
      stencil.hole_line = frame.edge == Edge::Bottom
                              ? GridLength(origin.y + s.rail_y / 2).minus(kRegistrationOffset)
                              : GridLength(origin.y + size.y - s.rail_y / 2).plus(kRegistrationOffset);
    } else {
      stencil.hole_low = GridLength(origin.y + s.rail_y / 2);
      stencil.hole_high = GridLength(origin.y + size.y - s.rail_y / 2);
      stencil.hole_line = frame.edge == Edge::Left
                              ? GridLength(origin.x + s.rail_x / 2).minus(kRegistrationOffset)
                              : GridLength(origin.x + size.x - s.rail_x / 2).plus(kRegistrationOffset);
    }
    // The distance is kept halved: each hole lies this far from the midpoint of hole_low and
    // hole_high.
    stencil.hole_half_distance = frame.distance / 2;
    stencil.hole_diameter = kEcStencilHole;
    // The margins swap with the rail's direction. Holes on the bottom rail of a 100 x 80 panel
    // give a stencil of 100 + 2 * 20 = 140 by 80 + 2 * 49 = 178 mm.
    const double margin_x = bottom_or_top ? kEcMarginAlong : kEcMarginAcross;
    const double margin_y = bottom_or_top ? kEcMarginAcross : kEcMarginAlong;
    stencil.size = {size.x + 2 * margin_x, size.y + 2 * margin_y};
    stencil.outline = outline_of(origin, size, margin_x, margin_y);
  } else if (frame.kind == FrameKind::PlaceAll) {
    stencil.kind = FrameKind::PlaceAll;
    stencil.size = {size.x + 2 * kPlaceAllMarginX, size.y + 2 * kPlaceAllMarginY};
    stencil.outline = outline_of(origin, size, kPlaceAllMarginX, kPlaceAllMarginY);
    // The slot count stays fractional. A 100 mm panel at a 30 mm pitch asks for (140 - 10) / 30 +
    // 1 ≈ 5.33 slots.
    stencil.slots_wanted = (size.x + 2 * kPlaceAllMarginX - kSlotFreeWidth) / frame.distance + 1;
    stencil.slot_pitch = frame.distance;
    stencil.slot_radius = kSlotRadius;
    stencil.slot_depth = kSlotDepth;
  }
  return stencil;
}

}  // namespace kestrow
