/*
 * Turns a placement row into millimetres from its first X and Y values, negating X back for bottom
 * parts of a mirrored file. It then measures each part's distance outside a rectangle, counts
 * those beyond the tolerance and names the farthest one.
 */
#include "placement/placement_origin.h"

#include <algorithm>
#include <cmath>

#include "placement/placement_reader.h"

namespace kestrow {

PlacementPoint placement_position(const PlacementFile& file, const PlacementRow& row) {
  PlacementPoint p;
  const PlacementRowValues values = placement_row_values(file, row);
  if (!values.x.empty()) p.x = placement_number_mm(values.x[0], file.unit);
  if (!values.y.empty()) p.y = placement_number_mm(values.y[0], file.unit);
  if (file.bottom_x_mirrored && row.side == PlacementSide::Bottom) p.x = -p.x;
  return p;
}

PlacementOriginCheck check_placement_origin(const PlacementFile& file, PlacementBox envelope, double tolerance) {
  PlacementOriginCheck check;
  for (const PlacementRow& row : file.rows) {
    PlacementPoint p = placement_position(file, row);
    // This is the gap past the nearer edge, or zero inside: x 120 against 100..112 gives max(-20,
    // 0, 8) = 8.
    double dx = std::max({envelope.min_x - p.x, 0.0, p.x - envelope.max_x});
    double dy = std::max({envelope.min_y - p.y, 0.0, p.y - envelope.max_y});
    double distance = std::hypot(dx, dy);
    ++check.parts;
    if (distance <= tolerance) continue;
    ++check.outside;
    if (distance > check.worst) {
      check.worst = distance;
      check.worst_designator = placement_row_values(file, row).designator;
    }
  }
  return check;
}

}  // namespace kestrow
