#pragma once
// The SVG path of a Gerber draw that is not a plain line: an arc from its start, end and centre offset, and
// a rectangle swept along a line.

#include <string>

#include "geometry/point.h"

namespace kestrow::preview {

/// An arc of a draw as SVG path commands, without the move to its start.
struct ArcPath {
  PointMM centre;
  bool full = false;  // a whole circle: the start is the end
  std::string path;
};

/// The arc from `start` to `end` whose centre lies at `offset` (I, J) from the start. In multi-quadrant mode
/// the offset is signed, and an arc that ends where it starts is a full circle; in single-quadrant mode it
/// is unsigned, and the centre is the one of the four that gives an arc of at most 90°. An arc of more than
/// half a turn is written as two halves, so that the SVG large-arc flag never has to choose between two
/// nearly equal arcs.
ArcPath arc_path(PointMM start, PointMM end, PointMM offset, bool counterclockwise, bool multi_quadrant);

/// A `width` x `height` rectangle (centred on the line) swept from `start` to `end`: the convex hull of the
/// rectangle at both ends, as a closed SVG path.
std::string swept_rectangle_path(PointMM start, PointMM end, double width, double height);

}  // namespace kestrow::preview
