#include "geometry/crossings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

namespace kestrow {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

struct Hit {
  EdgePoint at;
  double across = 0;
};

// The pieces of the outline seen alike: where one starts and ends, how far its parameter runs, and the
// point at a parameter; and which pieces start or end at a point.
struct Pieces {
  struct End {
    Point at;
    bool line = false;
    int piece = -1;
  };

  const Outline& outline;
  std::vector<End> ends;  // both ends of every piece but full circles, by point, lines before arcs

  explicit Pieces(const Outline& o) : outline(o) {
    ends.reserve(2 * (o.lines.size() + o.arcs.size()));
    for (size_t k = 0; k < o.lines.size(); ++k) {
      ends.push_back(End{o.lines[k].from, true, static_cast<int>(k)});
      ends.push_back(End{o.lines[k].to, true, static_cast<int>(k)});
    }
    for (size_t k = 0; k < o.arcs.size(); ++k) {
      if (o.arcs[k].arc.full) continue;
      ends.push_back(End{o.arcs[k].arc.start, false, static_cast<int>(k)});
      ends.push_back(End{o.arcs[k].arc.end, false, static_cast<int>(k)});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return before(a, b); });
  }

  static bool before(const End& a, const End& b) {
    if (a.at.x != b.at.x) return a.at.x < b.at.x;
    if (a.at.y != b.at.y) return a.at.y < b.at.y;
    if (a.line != b.line) return a.line;
    return a.piece < b.piece;
  }

  /// The first piece with an end at `p` that `skip` does not rule out, if any.
  template <typename Skip>
  const End* other_at(Point p, Skip skip) const {
    auto it = std::lower_bound(ends.begin(), ends.end(), End{p, true, -1},
                               [](const End& a, const End& b) { return before(a, b); });
    for (; it != ends.end() && it->at == p; ++it) {
      if (!skip(it->line, it->piece)) return &*it;
    }
    return nullptr;
  }

  const OutlineLine& line(int k) const { return outline.lines[static_cast<size_t>(k)]; }

  bool full(bool is_line, int k) const { return !is_line && outline.arcs[static_cast<size_t>(k)].arc.full; }
  Point start(bool is_line, int k) const {
    return is_line ? line(k).from : outline.arcs[static_cast<size_t>(k)].arc.start;
  }
  Point end(bool is_line, int k) const { return is_line ? line(k).to : outline.arcs[static_cast<size_t>(k)].arc.end; }
  double sweep(bool is_line, int k) const {
    return is_line ? 1.0 : arc_sweep(outline.arcs[static_cast<size_t>(k)].arc);
  }
  // The point at `param` along the piece, unrounded.
  std::pair<double, double> at(bool is_line, int k, double param) const {
    if (is_line) {
      const OutlineLine& l = line(k);
      return {l.from.x + param * (static_cast<double>(l.to.x) - l.from.x),
              l.from.y + param * (static_cast<double>(l.to.y) - l.from.y)};
    }
    const Arc& a = outline.arcs[static_cast<size_t>(k)].arc;
    const double s = std::atan2(static_cast<double>(a.start.y - a.cy), static_cast<double>(a.start.x - a.cx));
    const double t = a.clockwise ? s - param : s + param;
    return {static_cast<double>(a.cx) + a.radius * std::cos(t), static_cast<double>(a.cy) + a.radius * std::sin(t)};
  }
};

Point rounded(double x, double y) {
  return Point{static_cast<int32_t>(std::llround(x)), static_cast<int32_t>(std::llround(y))};
}

// Every point where the line across the gap at `line` meets the outline's pieces.
std::vector<Hit> hits_on(const Outline& outline, bool horizontal, int64_t line) {
  std::vector<Hit> hits;
  const double at = static_cast<double>(line);
  for (size_t k = 0; k < outline.arcs.size(); ++k) {
    const Arc& a = outline.arcs[k].arc;
    const double along = at - static_cast<double>(horizontal ? a.cx : a.cy);
    if (std::fabs(along) >= a.radius) continue;
    const double half = std::sqrt(a.radius * a.radius - along * along);
    const double centre_across = static_cast<double>(horizontal ? a.cy : a.cx);
    for (double across : {centre_across - half, centre_across + half}) {
      const double x = horizontal ? at : across;
      const double y = horizontal ? across : at;
      const double param = arc_param(a, x, y);
      if (!a.full && param > arc_sweep(a) + 1e-12) continue;
      hits.push_back(Hit{EdgePoint{static_cast<int>(k), false, rounded(x, y), param}, across});
    }
  }
  for (size_t k = 0; k < outline.lines.size(); ++k) {
    const OutlineLine& l = outline.lines[k];
    const double a0 = horizontal ? l.from.x : l.from.y;
    const double a1 = horizontal ? l.to.x : l.to.y;
    // A line along the gap line is met where the lines it joins meet it.
    if (a0 == a1 || at < std::min(a0, a1) || at > std::max(a0, a1)) continue;
    const double t = (at - a0) / (a1 - a0);
    const double c0 = horizontal ? l.from.y : l.from.x;
    const double c1 = horizontal ? l.to.y : l.to.x;
    const double across = c0 + t * (c1 - c0);
    const double x = horizontal ? at : across;
    const double y = horizontal ? across : at;
    hits.push_back(Hit{EdgePoint{static_cast<int>(k), true, rounded(x, y), t}, across});
  }
  return hits;
}

// The hits at the lowest (or highest) point: several where the line passes a corner two pieces share.
std::vector<EdgePoint> extreme(const std::vector<Hit>& hits, bool highest) {
  std::vector<EdgePoint> found;
  if (hits.empty()) return found;
  double best = hits.front().across;
  for (const Hit& h : hits) best = highest ? std::max(best, h.across) : std::min(best, h.across);
  for (const Hit& h : hits) {
    if (std::fabs(h.across - best) < 0.5) found.push_back(h.at);
  }
  return found;
}

// The stretch of a piece between two of its parameters, in increasing order.
EdgeCut stretch(bool is_line, int k, double a, Point pa, double b, Point pb) {
  if (a <= b) return EdgeCut{k, is_line, a, b, pa, pb};
  return EdgeCut{k, is_line, b, a, pb, pa};
}

// The stretches between two crossings: the short way round on one piece, or along pieces joined end to end
// (in either drawing direction) from the one to the other.
std::optional<std::vector<EdgeCut>> cuts_between(const Pieces& pieces, const EdgePoint& p, const EdgePoint& q,
                                                 const Gap& gap) {
  if (p.piece == q.piece && p.line == q.line) {
    if (pieces.full(p.line, p.piece)) {
      const EdgePoint& first = p.param <= q.param ? p : q;
      const EdgePoint& second = p.param <= q.param ? q : p;
      // The short way may pass the circle's start.
      if (second.param - first.param > std::numbers::pi) {
        return std::vector<EdgeCut>{
            EdgeCut{p.piece, false, second.param, first.param + kTurn, second.point, first.point}};
      }
    }
    return std::vector<EdgeCut>{stretch(p.line, p.piece, p.param, p.point, q.param, q.point)};
  }
  if (pieces.full(p.line, p.piece) || pieces.full(q.line, q.piece)) return std::nullopt;
  // Leave p's piece by either end and follow the pieces that share that end until q's piece is reached,
  // while the walk keeps between the gap's lines: beyond them it could not make a clean cut anyway.
  auto inside = [&gap](Point at) {
    const int64_t along = gap.horizontal ? at.x : at.y;
    return along >= gap.lo - 2 && along <= gap.hi + 2;
  };
  std::optional<std::vector<EdgeCut>> best;
  for (bool forward : {true, false}) {
    std::vector<EdgeCut> cuts;
    bool line = p.line;
    int k = p.piece;
    double entered = p.param;
    Point entered_at = p.point;
    bool leave_by_end = forward;
    // A piece once passed is not taken again: two pieces drawn over each other would be walked to and fro.
    std::set<std::pair<bool, int>> passed;
    for (;;) {
      passed.emplace(line, k);
      const Point exit = leave_by_end ? pieces.end(line, k) : pieces.start(line, k);
      cuts.push_back(stretch(line, k, entered, entered_at, leave_by_end ? pieces.sweep(line, k) : 0.0, exit));
      if (!inside(exit)) break;
      // The next piece: one not passed yet that starts or ends at the exit.
      const Pieces::End* next = pieces.other_at(exit, [&passed](bool is_line, int n) {
        return passed.count({is_line, n}) != 0;
      });
      if (next == nullptr) break;
      const bool at_start = pieces.start(next->line, next->piece) == exit;
      line = next->line;
      k = next->piece;
      entered = at_start ? 0.0 : pieces.sweep(line, k);
      entered_at = exit;
      leave_by_end = at_start;
      if (line == q.line && k == q.piece) {
        cuts.push_back(stretch(line, k, entered, entered_at, q.param, q.point));
        if (!best || cuts.size() < best->size()) best = std::move(cuts);
        break;
      }
    }
  }
  return best;
}

// Whether every stretch stays between the gap's lines (a unit of rounding aside) and runs along the edge:
// a stretch that leaves them runs round a notch or a corner, which the gap would cut off the board; a
// straight step across the gap would leave the tab standing in a notch's corner, and a line steeper than
// 45 degrees to the edge would have the bridge's fillet cut into the board.
bool clean_within_gap(const Pieces& pieces, const std::vector<EdgeCut>& cuts, const Gap& gap) {
  constexpr int kSamples = 16;
  const double width = static_cast<double>(gap.hi - gap.lo);
  for (const EdgeCut& cut : cuts) {
    if (cut.line) {
      const double along =
          std::fabs(gap.horizontal ? cut.to_point.x - cut.from_point.x : cut.to_point.y - cut.from_point.y);
      const double step =
          std::fabs(gap.horizontal ? cut.to_point.y - cut.from_point.y : cut.to_point.x - cut.from_point.x);
      if (step > along && step > width / 20) return false;
    }
    for (int n = 0; n <= kSamples; ++n) {
      const double param = cut.from + (cut.to - cut.from) * n / kSamples;
      const double wrapped = param > kTurn ? param - kTurn : param;
      const auto [x, y] = pieces.at(cut.line, cut.piece, wrapped);
      const double along = gap.horizontal ? x : y;
      if (along < static_cast<double>(gap.lo) - 2 || along > static_cast<double>(gap.hi) + 2) return false;
    }
  }
  return true;
}

// One side of the gap: the first pair of the extreme crossings at its two lines that the outline joins
// within the gap.
std::optional<GapSide> side_between(const Pieces& pieces, const std::vector<EdgePoint>& at_lo,
                                    const std::vector<EdgePoint>& at_hi, const Gap& gap) {
  for (const EdgePoint& p : at_lo) {
    for (const EdgePoint& q : at_hi) {
      std::optional<std::vector<EdgeCut>> cuts = cuts_between(pieces, p, q, gap);
      if (cuts && clean_within_gap(pieces, *cuts, gap)) return GapSide{p, q, std::move(*cuts)};
    }
  }
  return std::nullopt;
}

}  // namespace

SpanningEdges find_spanning_edges(const std::vector<Segment>& segments, const Gap& gap) {
  SpanningEdges found;
  int32_t low = 0;
  int32_t high = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    int32_t across;
    if (gap.horizontal) {
      if (!s.horizontal() || s.x1 > gap.lo || s.x2 < gap.hi) continue;
      across = s.y1;
    } else {
      if (!s.vertical() || s.y1 > gap.lo || s.y2 < gap.hi) continue;
      across = s.x1;
    }
    if (found.lowest < 0 || across < low) {
      found.lowest = static_cast<int>(i);
      low = across;
    }
    if (found.highest < 0 || across > high) {
      found.highest = static_cast<int>(i);
      high = across;
    }
  }
  return found;
}

EdgeCrossings find_edge_crossings(const Outline& outline, const Gap& gap) {
  EdgeCrossings found;
  const std::vector<Hit> on_lo = hits_on(outline, gap.horizontal, gap.lo);
  const std::vector<Hit> on_hi = hits_on(outline, gap.horizontal, gap.hi);
  if (on_lo.empty() || on_hi.empty()) return found;
  const std::vector<EdgePoint> low_lo = extreme(on_lo, false), high_lo = extreme(on_lo, true);
  const std::vector<EdgePoint> low_hi = extreme(on_hi, false), high_hi = extreme(on_hi, true);
  // A line that meets the outline at one point only touches it.
  if (low_lo.front().point == high_lo.front().point || low_hi.front().point == high_hi.front().point) return found;
  const Pieces pieces(outline);
  std::optional<GapSide> lower = side_between(pieces, low_lo, low_hi, gap);
  std::optional<GapSide> upper = side_between(pieces, high_lo, high_hi, gap);
  if (!lower || !upper) return found;
  found.lower = std::move(*lower);
  found.upper = std::move(*upper);
  found.found = true;
  return found;
}

}  // namespace kestrow
