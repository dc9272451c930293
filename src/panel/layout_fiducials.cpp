/*
 * Places three fiducial marks per side, each anchored at a panel corner and offset inward onto a
 * rail, and repeats the same three points for the top and bottom layers.
 */
#include "panel/layout_fiducials.h"

namespace kestrow {

std::vector<Fiducial> place_fiducials(const PanelSettings& s, PointMM frame_origin, PointMM panel_size) {
  std::vector<Fiducial> fiducials;
  if (!(s.fiducial > kPresent) || !(s.rail_x >= 3 * s.fiducial || s.rail_y >= 3 * s.fiducial)) return fiducials;
  // With tooling holes taking the rail ends, the fiducials sit 1.5 rail widths from them rather
  // than 0.5.
  const double k = s.tooling > kPresent ? 1.5 : 0.5;
  const PointMM low = frame_origin;
  const PointMM high = {frame_origin.x + panel_size.x, frame_origin.y + panel_size.y};
  AnchoredPoint points[3];
  if (s.rail_y > kPresent) {
    // With side rails too, the mark clears the side rail and spacing. For example, with rails of 5
    // and spacing 2, corner (-7, -7) plus (7, 2.5) gives (0, -4.5).
    const double u = s.rail_x > kPresent ? s.rail_x + s.spacing_x : k * s.rail_y;
    const double v = s.rail_y / 2;
    points[0] = {{low.x, low.y}, {u, v}};
    points[1] = {{low.x, high.y}, {u, -v}};
    points[2] = {{high.x, high.y}, {-u, -v}};
  } else if (s.rail_x > kPresent) {
    const double u = s.rail_x / 2;
    const double v = k * s.rail_x;
    points[0] = {{low.x, low.y}, {u, v}};
    points[1] = {{low.x, high.y}, {u, -v}};
    points[2] = {{high.x, low.y}, {-u, v}};
  } else {
    return fiducials;
  }
  for (BoardSide side : {BoardSide::Top, BoardSide::Bottom}) {
    // The mask opening is three dot diameters wide.
    for (const AnchoredPoint& at : points) fiducials.push_back({side, at, s.fiducial, 3 * s.fiducial});
  }
  return fiducials;
}

}  // namespace kestrow
