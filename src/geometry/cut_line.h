#pragma once
// A straight cut across the panel parallel to an axis: a V-cut line, or a board edge that lies on one.

namespace kestrow {

/// A cut line, in millimetres in the coordinates of the board at column 0, row 0.
struct CutLine {
  bool vertical = false;  // at an X position (between columns), running along y; else at a Y position
  double at = 0.0;        // its x (vertical) or y (horizontal)
  double from = 0.0;      // its ends along the line (a copper clearance takes the line whole)
  double to = 0.0;
};

}  // namespace kestrow
