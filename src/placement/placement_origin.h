#pragma once
// Whether a placement file and the board's Gerber files share one origin: parts far outside the board's
// outline mean the placement file was written from another origin, and every part on the panel would be off.

#include <cstddef>
#include <string>

#include "placement/placement_file.h"

namespace kestrow {

/// How far outside the board's envelope a part may lie before it counts: connectors and edge parts overhang.
constexpr double kOriginTolerance = 5.0;

/// A rectangle in millimetres.
struct PlacementBox {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
};

/// The part positions outside the envelope.
struct PlacementOriginCheck {
  size_t parts = 0;    // parts looked at
  size_t outside = 0;  // parts more than the tolerance outside
  double worst = 0.0;  // the largest distance outside, millimetres
  std::string worst_designator;
};

/// A part's position in millimetres (its first coordinate pair, mirrored X read back).
struct PlacementPoint {
  double x = 0.0;
  double y = 0.0;
};
PlacementPoint placement_position(const PlacementFile& file, const PlacementRow& row);

/// Counts the parts lying more than `tolerance` millimetres outside `envelope` (the board outline's
/// bounding box, in the Gerber files' frame). The caller warns when `outside` is not zero.
PlacementOriginCheck check_placement_origin(const PlacementFile& file, PlacementBox envelope,
                                            double tolerance = kOriginTolerance);

}  // namespace kestrow
