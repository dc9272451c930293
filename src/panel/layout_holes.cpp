#include "panel/layout_holes.h"

#include "panel/panel_layout.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

// More holes than this in one row only come from absurd option values; the bound keeps the count an int.
constexpr double kMaxHolesPerRow = 1e6;

// How many holes of the given pitch fit into a length, truncated; 0 for lengths that hold none.
int hole_count(double length, double pitch) {
  double count = length / pitch;
  if (!(count >= 1.0)) return 0;
  if (count > kMaxHolesPerRow) count = kMaxHolesPerRow;
  return static_cast<int>(count);
}

// The rows of one copy: for each tab, one row on each of its edges that faces a neighbour or a rail, a
// quarter drill inside the board edge and centred on the tab.
std::vector<HoleRow> tab_rows(const PanelLayout& layout, const BoardCopy& copy, double drill, int count) {
  const double pitch = 1.5 * drill;
  const double inset = 0.25 * drill;
  const double half_row = (count - 1) / 2.0 * pitch;
  const PointMM origin = layout.board_origin;
  std::vector<HoleRow> rows;
  // An edge that rises along the gap takes its holes along with it.
  auto add = [&](char axis, double start, double across, double slope) {
    HoleRow row;
    row.first.anchor = copy.offset;
    row.first.offset = axis == 'x' ? PointMM{start, across} : PointMM{across, start};
    row.axis = axis;
    row.step = pitch;
    row.rise = slope * pitch;
    row.count = count;
    row.diameter = drill;
    rows.push_back(row);
  };
  for (const LayoutTab& tab : layout.tabs) {
    const double start = tab.position - half_row;
    // The offsets lie at the chord's middle, at the tab's position; the first hole is half a row before it.
    const double low = tab.lower_offset - tab.lower_slope * half_row;
    const double high = tab.upper_offset - tab.upper_slope * half_row;
    if (tab.axis == 'x') {
      if (copy.flags & GAP_BOTTOM) add('x', start, origin.y + low + inset, tab.lower_slope);
      if (copy.flags & GAP_TOP) add('x', start, origin.y + high - inset, tab.upper_slope);
    } else {
      if (copy.flags & GAP_LEFT) add('y', start, origin.x + low + inset, tab.lower_slope);
      if (copy.flags & GAP_RIGHT) add('y', start, origin.x + high - inset, tab.upper_slope);
    }
  }
  return rows;
}

// Four rows across the left and right rails, level with the bottom edge of the lowest and the top edge of
// the highest board row, a quarter drill inside them.
std::vector<HoleRow> rail_rows(const PanelLayout& layout, double drill, int count) {
  const double pitch = 1.5 * drill;
  const PointMM start = {layout.board_origin.x - (layout.spacing_x + layout.rail_x / 2) - (count - 1) * pitch / 2,
                         layout.board_origin.y + 0.25 * drill};
  const double up = layout.panel_size.y - 2 * (layout.rail_y + layout.spacing_y + 0.25 * drill);
  const double across = layout.panel_size.x - layout.rail_x;
  std::vector<HoleRow> rows;
  for (double shift : {0.0, across}) {
    for (double rise : {0.0, up}) {
      HoleRow row;
      row.first = {start, {0.0, rise}};
      row.step = pitch;
      row.count = count;
      row.shift = {shift, 0.0};
      row.diameter = drill;
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace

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

std::vector<PanelHole> place_registration_holes(const PanelSettings& s, PointMM board_origin, PointMM panel_size) {
  std::vector<PanelHole> holes;
  if (s.frame.kind != FrameKind::EC) return holes;
  // The rail centre lines: left and bottom, and the distance to the right and top ones.
  const PointMM low = {board_origin.x - (s.spacing_x + s.rail_x / 2), board_origin.y - (s.spacing_y + s.rail_y / 2)};
  const PointMM across = {panel_size.x - s.rail_x, panel_size.y - s.rail_y};
  const double half = s.frame.distance / 2;
  const Edge edge = s.frame.edge;
  for (double side : {-half, half}) {
    AnchoredPoint at;
    if (edge == Edge::Bottom || edge == Edge::Top) {
      at = {{(low.x + (low.x + across.x)) / 2, low.y}, {side, edge == Edge::Top ? across.y : 0.0}};
    } else {
      at = {{low.x, (low.y + (low.y + across.y)) / 2}, {edge == Edge::Left ? 0.0 : across.x, side}};
    }
    holes.push_back({HoleKind::Registration, at, kEcRegistrationDrill});
  }
  return holes;
}

void place_mouse_bites(PanelLayout& layout, const PanelSettings& s) {
  const double drill = s.drill;
  MouseBites& bites = layout.mouse_bites;
  bites = MouseBites{};
  for (BoardCopy& copy : layout.copies) copy.tab_bites.clear();
  // A mouse-bite drill of 0 switches the bites off; the hole pitch would be 0 and the count endless.
  if (drill <= kPresent) return;
  bites.diameter = drill;
  const double pitch = 1.5 * drill;
  if (!layout.tabs.empty()) {
    bites.at_tabs = true;
    const int count = hole_count(layout.tabs[0].span - 0.25 * drill, pitch);
    bites.tab_too_narrow = count == 0;
    if (count > 0) {
      for (BoardCopy& copy : layout.copies) copy.tab_bites = tab_rows(layout, copy, drill, count);
    }
  }
  if (layout.has_side_rails() && layout.has_end_rails() && !s.vcut.any()) {
    bites.at_rails = true;
    const int count = hole_count(layout.rail_x - drill, pitch);
    bites.rail_too_narrow = count < 1;
    if (count >= 1) bites.rail_rows = rail_rows(layout, drill, count);
  }
}

}  // namespace kestrow
