#include "gerber/board_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"

namespace kestrow {

namespace {

// Moves `value` out of an envelope range; below the minimum lowers it, otherwise above the maximum raises it.
void include(int32_t value, int32_t& low, int32_t& high) {
  if (value < low) {
    low = value;
  } else if (value > high) {
    high = value;
  }
}

int32_t clamp_to_int32(double v) {
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int quadrant(double angle) {
  if (angle > std::numbers::pi / 2) return 1;
  if (angle <= -std::numbers::pi / 2) return 2;
  if (angle < 0) return 3;
  return 0;
}

// Adds the axis extremes that the arc from `p` to `n` (centre offsets in the statement) passes.
void include_arc_extremes(std::string_view s, Interpolation mode, bool multi_quadrant, FilePoint p, FilePoint n,
                          BoardEnvelope& e) {
  int32_t i = 0;
  int32_t j = 0;
  size_t pos = s.find('I');
  if (pos != std::string_view::npos) read_int32(s, ++pos, i);
  pos = s.find('J');
  if (pos != std::string_view::npos) read_int32(s, ++pos, j);
  const double cx = static_cast<double>(p.x) + i;
  const double cy = static_cast<double>(p.y) + j;
  const double r = std::trunc(std::hypot(p.x - cx, p.y - cy) + 0.5);
  const double a = std::atan2(p.y - cy, p.x - cx);
  const double b = std::atan2(n.y - cy, n.x - cx);
  const int qa = quadrant(a);
  const int qb = quadrant(b);
  auto include_x = [&](double x) { include(clamp_to_int32(x), e.xmin, e.xmax); };
  auto include_y = [&](double y) { include(clamp_to_int32(y), e.ymin, e.ymax); };
  if (multi_quadrant && p.x == n.x && p.y == n.y && (i != 0 || j != 0)) {
    // In multi-quadrant mode an arc back to its start is a full circle.
    include_x(cx - r);
    include_x(cx + r);
    include_y(cy - r);
    include_y(cy + r);
    return;
  }
  if (mode == Interpolation::Clockwise) {
    bool full_turn = qa == qb && b > a;
    for (int q = qa; q != qb || full_turn; q = (q + 3) % 4, full_turn = false) {
      if (q == 0) include_x(cx + r);
      if (q == 3) include_y(cy - r);
      if (q == 2) include_x(cx - r);
      if (q == 1) include_y(cy + r);
    }
  } else {
    bool full_turn = qa == qb && a > b;
    for (int q = qa; q != qb || full_turn; q = (q + 1) % 4, full_turn = false) {
      if (q == 3) include_x(cx + r);
      if (q == 0) include_y(cy + r);
      if (q == 1) include_x(cx - r);
      if (q == 2) include_y(cy - r);
    }
  }
}
// One draw of the profile with the box it covers.
struct TracedDraw {
  FilePoint a, b;
  BoardEnvelope box;
};

void widen(BoardEnvelope& e, const BoardEnvelope& box) {
  e.xmin = std::min(e.xmin, box.xmin);
  e.ymin = std::min(e.ymin, box.ymin);
  e.xmax = std::max(e.xmax, box.xmax);
  e.ymax = std::max(e.ymax, box.ymax);
}

// Joins the draws that share end points into strokes, and tells for each draw whether its stroke is closed:
// no end point of the stroke is the end of a single draw. An outline is closed; a title, a mark or a
// dimension line drawn on the outline layer leaves loose ends.
std::vector<bool> on_closed_contours(const std::vector<TracedDraw>& draws) {
  std::vector<std::pair<int64_t, int64_t>> points;
  points.reserve(2 * draws.size());
  for (const TracedDraw& d : draws) {
    points.emplace_back(d.a.x, d.a.y);
    points.emplace_back(d.b.x, d.b.y);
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
size_t count_outside_strokes(const std::vector<TracedDraw>& draws, const std::vector<bool>& closed,
                             const BoardEnvelope& e) {
  size_t count = 0;
  bool in_stroke = false;  // draws of one stroke follow each other as a pen draws them
  FilePoint last{};
  bool counted = false;
  for (size_t k = 0; k < draws.size(); ++k) {
    if (closed[k]) {
      in_stroke = false;
      continue;
    }
    const TracedDraw& d = draws[k];
    if (!in_stroke || d.a.x != last.x || d.a.y != last.y) counted = false;
    in_stroke = true;
    last = d.b;
    const bool outside = d.box.xmin < e.xmin || d.box.ymin < e.ymin || d.box.xmax > e.xmax || d.box.ymax > e.ymax;
    if (outside && !counted) {
      ++count;
      counted = true;
    }
  }
  return count;
}

}  // namespace

bool trace_envelope(const LayerFile& profile, BoardEnvelope& envelope, size_t* outside_strokes) {
  std::vector<TracedDraw> draws;
  DrawingState state = start_drawing_state(profile);
  int quadrant_mode = 75;  // a full circle needs multi-quadrant mode, in force unless the file says otherwise
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    std::string_view s = profile.lines[i].text;
    if (s == "G36*" || s == "G37*") return false;
    if (s.starts_with("G74")) quadrant_mode = 74;
    if (s.starts_with("G75")) quadrant_mode = 75;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    if (state.draw) {
      TracedDraw d{state.point, next, {state.point.x, state.point.y, state.point.x, state.point.y}};
      include(next.x, d.box.xmin, d.box.xmax);
      include(next.y, d.box.ymin, d.box.ymax);
      if (is_arc(state.interpolation)) {
        include_arc_extremes(s, state.interpolation, quadrant_mode == 75, state.point, next, d.box);
      }
      draws.push_back(d);
    }
    state.point = next;
  }
  if (draws.empty()) return false;
  const std::vector<bool> closed = on_closed_contours(draws);
  const bool any_closed = std::find(closed.begin(), closed.end(), true) != closed.end();
  bool first = true;
  for (size_t k = 0; k < draws.size(); ++k) {
    if (any_closed && !closed[k]) continue;
    if (first) envelope = draws[k].box;
    first = false;
    widen(envelope, draws[k].box);
  }
  size_t outside = 0;
  if (any_closed) outside = count_outside_strokes(draws, closed, envelope);
  if (outside_strokes != nullptr) *outside_strokes = outside;
  // An outline has an area, however few draws make it: a round board is one full-circle arc.
  return envelope.xmax > envelope.xmin && envelope.ymax > envelope.ymin;
}

}  // namespace kestrow
