#pragma once
// A panel feature's place given as the panel corner or centre line it is measured from and the offset from
// there.

#include "panel/settings.h"

namespace kestrow {

/// A point given as an anchor and an offset (mm). Writers round the two parts to a file's grid one by one,
/// so that features placed symmetrically about the panel stay symmetric on that grid.
struct AnchoredPoint {
  PointMM anchor;
  PointMM offset;

  /// The point itself, in millimetres.
  PointMM mm() const { return {anchor.x + offset.x, anchor.y + offset.y}; }
};

}  // namespace kestrow
