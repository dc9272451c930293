#pragma once
// The one place where a profile layer's statements become a board outline.

#include "geometry/outline.h"
#include "layers/layer_store.h"

namespace kestrow {

/// The outline a profile layer draws: its straight axis-parallel draws and its multi-quadrant arcs (each
/// with its statement's index in the layer's lines), and the envelope traced from every draw, arcs with
/// the extremes they pass. Arcs drawn in single-quadrant mode count for the envelope but are not cut: their
/// offsets carry no sign. A profile with regions, or whose draws cover no area, comes back untraced.
Outline read_outline(const LayerFile& profile);

}  // namespace kestrow
