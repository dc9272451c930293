#pragma once
// The extent of a board: the bounding box of its profile's outline.

#include <cstddef>
#include <cstdint>

#include "layers/layer_store.h"

namespace kestrow {

/// The bounding box of every draw of a profile, arcs included, in the profile's file units.
struct BoardEnvelope {
  int32_t xmin, ymin, xmax, ymax;
};

/// Fills the bounding box of the board outline: of the closed contours of the body when it has any (strokes
/// whose every end meets another draw; a full-circle arc is one), else of every draw; arcs count with the
/// extremes they pass. `outside_strokes`, when given, takes the number of open strokes that reach outside
/// that box and are left out of it. False for a profile with regions or whose draws cover no area.
bool trace_envelope(const LayerFile& profile, BoardEnvelope& envelope, size_t* outside_strokes = nullptr);

}  // namespace kestrow
