#include "geometry/outline.h"

#include <algorithm>
#include <utility>

namespace kestrow {

namespace {

// Joins the draws that share end points into strokes, and tells for each draw whether its stroke is closed:
// no end point of the stroke is the end of a single draw. An outline is closed; a title, a mark or a
// dimension line drawn on the outline layer leaves loose ends.
std::vector<bool> on_closed_contours(const std::vector<Draw>& draws) {
  std::vector<std::pair<int64_t, int64_t>> points;
  points.reserve(2 * draws.size());
  for (const Draw& d : draws) {
    points.emplace_back(d.from.x, d.from.y);
    points.emplace_back(d.to.x, d.to.y);
  }
  std::vector<std::pair<int64_t, int64_t>> keys = points;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto id = [&keys](std::pair<int64_t, int64_t> p) {
    return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), p) - keys.begin());
  };
  std::vector<size_t> parent(keys.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::vector<int> degree(keys.size(), 0);
  for (size_t k = 0; k < draws.size(); ++k) {
    const size_t a = id(points[2 * k]);
    const size_t b = id(points[2 * k + 1]);
    ++degree[a];
    ++degree[b];
    parent[root(a)] = root(b);
  }
  std::vector<bool> loose(keys.size(), false);  // per stroke root: it has a loose end
  for (size_t i = 0; i < keys.size(); ++i) {
    if (degree[i] == 1) loose[root(i)] = true;
  }
  std::vector<bool> closed(draws.size());
  for (size_t k = 0; k < draws.size(); ++k) closed[k] = !loose[root(id(points[2 * k]))];
  return closed;
}

// The open strokes that reach outside the envelope of the closed ones: each stroke (its draws joined by
// shared end points) counted once.
size_t count_outside_strokes(const std::vector<Draw>& draws, const std::vector<bool>& closed, const Rect& e) {
  size_t count = 0;
  bool in_stroke = false;  // draws of one stroke follow each other as a pen draws them
  Point last{};
  bool counted = false;
  for (size_t k = 0; k < draws.size(); ++k) {
    if (closed[k]) {
      in_stroke = false;
      continue;
    }
    const Draw& d = draws[k];
    if (!in_stroke || !(d.from == last)) counted = false;
    in_stroke = true;
    last = d.to;
    if (e.leaves(d.box) && !counted) {
      ++count;
      counted = true;
    }
  }
  return count;
}

}  // namespace

bool trace_envelope(const std::vector<Draw>& draws, Envelope& envelope) {
  if (draws.empty()) return false;
  const std::vector<bool> closed = on_closed_contours(draws);
  const bool any_closed = std::find(closed.begin(), closed.end(), true) != closed.end();
  bool first = true;
  for (size_t k = 0; k < draws.size(); ++k) {
    if (any_closed && !closed[k]) continue;
    if (first) envelope.box = draws[k].box;
    first = false;
    widen(envelope.box, draws[k].box);
  }
  envelope.outside_strokes = any_closed ? count_outside_strokes(draws, closed, envelope.box) : 0;
  envelope.closed = any_closed;
  return true;
}

Outline make_outline(const std::vector<Draw>& draws, std::vector<Segment> segments, std::vector<OutlineArc> arcs,
                     std::vector<OutlineLine> lines) {
  Outline outline;
  Envelope envelope;
  // An outline has an area, however few draws make it: a round board is one full-circle arc.
  if (!trace_envelope(draws, envelope) || !envelope.box.has_area()) {
    outline.envelope = envelope.box;
    return outline;
  }
  outline.envelope = envelope.box;
  outline.outside_strokes = envelope.outside_strokes;
  outline.closed = envelope.closed;
  outline.traced = true;
  outline.segments = std::move(segments);
  outline.arcs = std::move(arcs);
  outline.lines = std::move(lines);
  return outline;
}

}  // namespace kestrow
