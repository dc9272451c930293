#pragma once
// Holes from Excellon drill files, and holes drawn as an SVG layer.

#include <string>
#include <string_view>
#include <vector>

#include "preview/gerber_render.h"

namespace kestrow::preview {

/// One hole in millimetres: a round hole at (x, y), or a slot from (x, y) to (x1, y1) milled with a tool
/// of the diameter.
struct Hole {
  double x = 0;
  double y = 0;
  double diameter = 0;
  bool slot = false;
  double x1 = 0;
  double y1 = 0;
};

/// What a drill file holds, for the picture.
struct DrillHoles {
  std::vector<Hole> holes;
  std::vector<std::string> warnings;
};

/// Reads the hits of an Excellon file: tools (T<n>C<diameter>), METRIC/INCH with LZ/TZ, coordinates with
/// or without a point (3.3 in millimetres, 2.4 in inches when not), G85 slots and routed slots (G00 then
/// M15, G01..., M16). Lines it does not know are skipped; it never fails.
DrillHoles read_drill_holes(std::string_view bytes);

/// The holes as one SVG group `<g id="<id>">` of circles and round-capped strokes in `currentColor`, in
/// the same coordinates as render_gerber's layers.
RenderedLayer render_holes(const std::vector<Hole>& holes, const std::string& id);

}  // namespace kestrow::preview
