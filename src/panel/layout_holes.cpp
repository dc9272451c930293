#include "panel/layout_holes.h"

namespace kestrow {

std::vector<PanelHole> place_tooling_holes(const PanelSettings& s, PointMM board_origin, PointMM panel_size) {
  std::vector<PanelHole> holes;
  const bool side_rails = s.rail_x > kPresent;
  const bool end_rails = s.rail_y > kPresent;
  if ((!side_rails && !end_rails) || !(s.tooling > kPresent)) return holes;
  const PointMM corner = {side_rails ? board_origin.x - (s.spacing_x + s.rail_x / 2) : board_origin.x + s.rail_y / 2,
                          end_rails ? board_origin.y - (s.spacing_y + s.rail_y / 2) : board_origin.y + s.rail_x / 2};
  const double dx = panel_size.x - (side_rails ? s.rail_x : s.rail_y);
  const double dy = panel_size.y - (end_rails ? s.rail_y : s.rail_x);
  for (PointMM offset : {PointMM{0.0, 0.0}, PointMM{dx, 0.0}, PointMM{0.0, dy}, PointMM{dx, dy}}) {
    holes.push_back({HoleKind::Tooling, {corner, offset}, s.tooling});
  }
  return holes;
}

}  // namespace kestrow
