/*
 * Places copies of several designs into rows between rails and returns the panel they need, or
 * fills error and returns nothing. Rows fill left to right and wrap before the fit width would be
 * passed, and each run of one design within a row becomes a block. Heights, row positions and
 * openings are settled only after every board is placed, because a row is as tall as its tallest
 * board.
 */
#include "panel/design_layout.h"

#include <algorithm>
#include <cstdio>

#include "panel/settings.h"

namespace kestrow {

namespace {

// snprintf cuts off any text longer than 511 characters.
std::string formatted(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A board counts as lower than its row when it leaves room for substrate above its channel.
constexpr double kRoom = 1e-6;

}  // namespace

DesignLayoutSettings design_layout_settings(const PanelSettings& s) {
  DesignLayoutSettings layout;
  layout.spacing_x = s.spacing_x;
  layout.spacing_y = s.spacing_y;
  layout.rail_x = s.rail_x;
  layout.rail_y = s.rail_y;
  layout.fit_width = s.fit_width;
  layout.fit_height = s.fit_height;
  return layout;
}

std::optional<DesignLayout> lay_out_designs(const std::vector<DesignBoard>& designs, const DesignLayoutSettings& s,
                                            std::string& error) {
  if (s.rail_x <= kPresent || s.rail_y <= kPresent) {
    error =
        "Several designs in one panel need rails on all four sides, which hold the substrate beside the smaller "
        "boards: '-rails' must not be 0.";
    return std::nullopt;
  }
  const bool limited = s.fit_width > 0 && s.fit_height > 0;
  const double first_x = s.rail_x + s.spacing_x;
  for (const DesignBoard& d : designs) {
    // This is the panel one copy would need on its own: for example, a 50 x 30 mm board with 5 mm
    // rails and 2 mm spacing needs 64 x 44 mm.
    const double width = d.size.x + 2 * (s.rail_x + s.spacing_x);
    const double height = d.size.y + 2 * (s.rail_y + s.spacing_y);
    if (limited && (width > s.fit_width + kRoom || height > s.fit_height + kRoom)) {
      error = formatted(
          "Design '%s' (%.2f x %.2f mm) does not fit a panel of %.2f x %.2f mm: one board needs %.2f x "
          "%.2f mm.",
          d.name.c_str(), d.size.x, d.size.y, s.fit_width, s.fit_height, width, height);
      return std::nullopt;
    }
  }
  DesignLayout layout;
  // Rows left to right, a new one where the next board would pass the right rail of the largest panel. A
  // board of another design than the one before it in its row starts a block behind a bar.
  double x = first_x;
  double right = first_x;
  int row = 0;
  std::vector<double> heights(1, 0.0);
  for (size_t d = 0; d < designs.size(); ++d) {
    for (int c = 0; c < designs[d].copies; ++c) {
      const PointMM size = designs[d].size;
      const bool new_block = layout.blocks.empty() || layout.blocks.back().design != d;
      // x already includes the spacing after the previous board, so a new design's block starts a
      // bar of rail_x plus spacing_x further on.
      if (new_block && x > first_x) x += s.rail_x + s.spacing_x;
      // The first board of a row never wraps, so every row takes at least one board.
      if (limited && x > first_x && x + size.x + s.spacing_x + s.rail_x > s.fit_width + kRoom) {
        x = first_x;
        ++row;
        heights.push_back(0.0);
      }
      if (new_block || layout.blocks.back().row != row) {
        layout.blocks.push_back({d, row, layout.boards.size(), 0, {}});
      }
      ++layout.blocks.back().count;
      layout.boards.push_back({d, c, row, {x, 0.0}});
      heights[row] = std::max(heights[row], size.y);
      right = std::max(right, x + size.x);
      x += size.x + s.spacing_x;
    }
  }
  layout.panel_size.x = right + s.spacing_x + s.rail_x;
  double bottom = s.rail_y + s.spacing_y;
  // Rows are stacked with a rail strip between them: row heights of 30 and 20 mm with 5 mm rails
  // and 2 mm spacing put the rows at 7 and 46 mm and make the panel 73 mm tall.
  for (size_t r = 0; r < heights.size(); ++r) {
    for (PlacedBoard& board : layout.boards) {
      if (board.row == static_cast<int>(r)) board.at.y = bottom;
    }
    layout.rows.push_back({bottom, heights[r]});
    bottom += heights[r] + s.spacing_y;
    if (r + 1 < heights.size()) bottom += s.rail_y + s.spacing_y;
  }
  for (DesignBlock& block : layout.blocks) {
    const PlacedBoard& first = layout.boards[block.first];
    const PlacedBoard& last = layout.boards[block.first + block.count - 1];
    const PointMM size = designs[block.design].size;
    // The opening reaches one spacing beyond the block's first and last boards and uses the
    // design's size for both ends.
    block.opening = {{first.at.x - s.spacing_x, first.at.y - s.spacing_y},
                     {last.at.x + size.x + s.spacing_x, last.at.y + size.y + s.spacing_y}};
  }
  layout.panel_size.y = bottom + s.rail_y;  // the last row's channel ends at the top rail
  layout.inside = {{s.rail_x, s.rail_y}, {layout.panel_size.x - s.rail_x, layout.panel_size.y - s.rail_y}};
  // The height can only be checked now, because it depends on how many rows the wrapping made.
  if (limited && layout.panel_size.y > s.fit_height + kRoom) {
    error = formatted(
        "The %zu boards of the designs need a panel of %.2f x %.2f mm, more than the %.2f x %.2f mm of "
        "'-fit'.",
        layout.boards.size(), layout.panel_size.x, layout.panel_size.y, s.fit_width, s.fit_height);
    return std::nullopt;
  }
  return layout;
}

}  // namespace kestrow
