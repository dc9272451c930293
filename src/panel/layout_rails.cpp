#include "panel/layout_rails.h"

#include <optional>

namespace kestrow {

namespace {

// Rail copper keeps this far inside the rail's outer and inner edges.
constexpr double kCopperInset = 1.0;
// Copper keeps this far from each eC registration hole, beyond the rail's inset.
constexpr double kRegistrationClearance = 3.0;
// A rail narrower than this carries no copper.
constexpr double kMinCopperRail = 3.0;

GridLength sum(const GridLength& a, const GridLength& b) { return GridLength(a).plus(b); }
GridLength difference(const GridLength& a, const GridLength& b) { return GridLength(a).minus(b); }

// The end clearance of the copper on the rail of `edge` when an eC frame puts its registration holes
// there: the copper then lies between the holes, clear of each. `length` is the panel's length along
// that rail.
std::optional<GridLength> registration_clearance(const FrameSpec& frame, Edge edge, double length) {
  if (frame.kind != FrameKind::EC || frame.edge != edge) return std::nullopt;
  return GridLength((length - frame.distance) / 2 + kRegistrationClearance);
}

std::vector<GridRect> copper_rects(const PanelSettings& s, PointMM origin, PointMM size, bool fiducials_on) {
  const GridLength left(origin.x + kCopperInset);
  const GridLength bottom(origin.y + kCopperInset);
  const GridLength right(origin.x + size.x - kCopperInset);
  const GridLength top(origin.y + size.y - kCopperInset);
  const bool tooling_on = s.tooling > kPresent;
  const bool side_rails = s.rail_x > kPresent;
  const bool end_rails = s.rail_y > kPresent;
  std::vector<GridRect> rects;

  if (end_rails) {
    // Without side rails the tooling holes and fiducials sit on the bottom and top rails' ends; with side
    // rails only the fiducials next to the outer boards need room there.
    GridLength clear_left;
    GridLength clear_right;
    if (!side_rails) {
      if (tooling_on) clear_right.plus(s.rail_y);
      clear_left = clear_right;
      if (fiducials_on) clear_left.plus(s.rail_y);
    } else if (fiducials_on) {
      clear_left.plus(s.spacing_x + 3 * s.fiducial);
    }
    const GridLength height = GridLength(s.rail_y).minus(kCopperInset).minus(kCopperInset);
    const std::optional<GridLength> ec_bottom = registration_clearance(s.frame, Edge::Bottom, size.x);
    const std::optional<GridLength> ec_top = registration_clearance(s.frame, Edge::Top, size.x);
    const GridLength bottom_left = ec_bottom.value_or(sum(clear_left, GridLength(s.rail_x)));
    const GridLength bottom_right = ec_bottom.value_or(sum(clear_right, GridLength(s.rail_x)));
    rects.push_back({sum(left, bottom_left), bottom, difference(right, bottom_right), sum(bottom, height)});
    const GridLength top_end = ec_top.value_or(sum(clear_left, GridLength(s.rail_x)));
    rects.push_back({sum(left, top_end), difference(top, height), difference(right, top_end), top});
  }
  if (side_rails) {
    GridLength lower = bottom;
    GridLength upper = top;
    GridLength clear_bottom;
    GridLength clear_top;
    if (end_rails) {
      // The side copper runs only beside the boards, clear of the bottom and top rails.
      lower.plus(s.rail_y + s.spacing_y);
      upper.minus(s.rail_y + s.spacing_y);
    } else {
      if (tooling_on) clear_top.plus(s.rail_x);
      clear_bottom = clear_top;
      if (fiducials_on) clear_bottom.plus(s.rail_x);
    }
    const GridLength width = GridLength(s.rail_x).minus(kCopperInset).minus(kCopperInset);
    const std::optional<GridLength> ec_left = registration_clearance(s.frame, Edge::Left, size.y);
    const std::optional<GridLength> ec_right = registration_clearance(s.frame, Edge::Right, size.y);
    const GridLength left_end = ec_left.value_or(clear_bottom);
    rects.push_back({left, sum(lower, left_end), sum(left, width), difference(upper, left_end)});
    const GridLength right_lower = ec_right.value_or(clear_bottom);
    const GridLength right_upper = ec_right.value_or(clear_top);
    rects.push_back({difference(right, width), sum(lower, right_lower), right, difference(upper, right_upper)});
  }
  return rects;
}

}  // namespace

RailCopper place_rail_copper(const PanelSettings& s, PointMM frame_origin, PointMM panel_size) {
  RailCopper copper;
  if (!(s.rail_x >= kMinCopperRail || s.rail_y >= kMinCopperRail)) return copper;
  copper.outer = copper_rects(s, frame_origin, panel_size, s.fiducial > kPresent);
  copper.inner = copper_rects(s, frame_origin, panel_size, false);
  return copper;
}

}  // namespace kestrow
