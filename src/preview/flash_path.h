#pragma once
// Aperture outlines made movable, so a flash is path data of its own instead of a reference to a shape.

#include <optional>
#include <string>
#include <string_view>

namespace kestrow::preview {

/// Path data whose first point is kept apart and whose rest is in relative commands: placed at (x, y) it
/// is "M x+x0 y+y0" followed by `tail`. Flashes written this way join into one path per aperture, which
/// browsers draw far faster than thousands of references to one shape.
struct MovablePath {
  double x0 = 0;
  double y0 = 0;
  std::string tail;
  /// Closed outlines in it: with one, many placed copies under the nonzero rule are their union.
  int subpaths = 0;
};

/// `d` made of M, L, A and Z commands with absolute coordinates (as the aperture shapes are written).
/// Coordinates are rounded to what the SVG text keeps before the steps are taken, so copies do not drift.
/// None for empty or unreadable path data.
std::optional<MovablePath> movable_path(std::string_view d);

/// Appends `path` placed with its origin at (x, y).
void append_placed(std::string& out, const MovablePath& path, double x, double y);

}  // namespace kestrow::preview
