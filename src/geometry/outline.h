#pragma once
// A board outline as a value: its straight axis-parallel edges, its arcs, its straight edges of any direction, and the
// envelope of its closed contours. Each piece keeps the index of the statement that drew it, so a writer can find it
// again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/arc.h"
#include "geometry/point.h"
#include "geometry/rect.h"

namespace kestrow {

/// One straight axis-parallel edge, its ends ordered (x1 <= x2, y1 <= y2).
struct Segment {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t aperture = 0;  // the tool that draws it
  size_t statement = 0;  // index of its statement in the layer's lines

  bool horizontal() const { return y1 == y2; }
  bool vertical() const { return x1 == x2; }
};

/// One arc of the outline with the tool that draws it.
struct OutlineArc {
  Arc arc;
  int32_t aperture = 0;
  size_t statement = 0;
};

/// One straight draw of the outline in any direction, as drawn (from its start to its end).
struct OutlineLine {
  Point from, to;
  int32_t aperture = 0;
  size_t statement = 0;
};

/// One draw of any kind (straight or round) with the box it covers: what the contours are traced from.
struct Draw {
  Point from, to;
  Rect box;
};

/// The board outline.
struct Outline {
  std::vector<Segment> segments;   // the straight axis-parallel draws, in draw order
  std::vector<OutlineArc> arcs;    // the multi-quadrant arcs of non-zero radius, in draw order
  std::vector<OutlineLine> lines;  // every straight draw of non-zero length, whatever its direction, in draw order
  Rect envelope;                   // of the closed contours when there are any, else of every draw
  bool traced = false;             // an envelope with an area was found; segments and arcs are empty without one
  bool closed = false;             // it has a closed contour: its pieces join end to end somewhere
  size_t outside_strokes = 0;      // open strokes reaching outside the envelope, left out of it
};

/// The envelope of a drawing: of its closed contours (strokes whose every end meets another draw; a
/// full-circle arc is one) when it has any, else of every draw. `outside_strokes` takes the number of open
/// strokes that reach outside that box. Nothing for a drawing without draws.
struct Envelope {
  Rect box;
  size_t outside_strokes = 0;
  bool closed = false;  // the box is that of closed contours
};
bool trace_envelope(const std::vector<Draw>& draws, Envelope& envelope);

/// The pieces an outline's gaps may be cut into: the straight draws along the axes, the arcs and all straight
/// draws, with the envelope traced from all draws. An outline whose envelope has no area keeps no pieces.
Outline make_outline(const std::vector<Draw>& draws, std::vector<Segment> segments, std::vector<OutlineArc> arcs,
                     std::vector<OutlineLine> lines = {});

}  // namespace kestrow
