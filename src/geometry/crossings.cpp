#include "geometry/crossings.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace kestrow {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

struct Hit {
  ArcPoint at;
  double across = 0;
};

// The lowest and highest points where the line across the gap at `line` meets the arcs.
bool extreme_hits(const std::vector<OutlineArc>& arcs, bool horizontal, int64_t line, Hit& low, Hit& high) {
  bool any = false;
  for (size_t k = 0; k < arcs.size(); ++k) {
    const Arc& a = arcs[k].arc;
    const double along = static_cast<double>(line) - static_cast<double>(horizontal ? a.cx : a.cy);
    if (std::fabs(along) >= a.radius) continue;
    const double half = std::sqrt(a.radius * a.radius - along * along);
    const double centre_across = static_cast<double>(horizontal ? a.cy : a.cx);
    for (double across : {centre_across - half, centre_across + half}) {
      const double x = horizontal ? static_cast<double>(line) : across;
      const double y = horizontal ? across : static_cast<double>(line);
      const double param = arc_param(a, x, y);
      if (!a.full && param > arc_sweep(a) + 1e-12) continue;
      Hit hit{ArcPoint{static_cast<int>(k),
                       Point{static_cast<int32_t>(std::llround(x)), static_cast<int32_t>(std::llround(y))}, param},
              across};
      if (!any || across < low.across) low = hit;
      if (!any || across > high.across) high = hit;
      any = true;
    }
  }
  return any;
}

// The stretches a gap between two crossings takes out: the short way round on one arc, or the ends of
// two arcs that join inside the gap.
std::optional<std::vector<ArcCut>> cuts_between(const std::vector<OutlineArc>& arcs, const ArcPoint& p,
                                                const ArcPoint& q) {
  if (p.arc == q.arc) {
    const Arc& a = arcs[static_cast<size_t>(p.arc)].arc;
    const ArcPoint& first = p.param <= q.param ? p : q;
    const ArcPoint& second = p.param <= q.param ? q : p;
    if (a.full && second.param - first.param > std::numbers::pi) {
      // The short way passes the circle's start.
      return std::vector<ArcCut>{ArcCut{p.arc, second.param, first.param + kTurn, second.point, first.point}};
    }
    return std::vector<ArcCut>{ArcCut{p.arc, first.param, second.param, first.point, second.point}};
  }
  const Arc& a = arcs[static_cast<size_t>(p.arc)].arc;
  const Arc& b = arcs[static_cast<size_t>(q.arc)].arc;
  if (a.full || b.full) return std::nullopt;
  if (a.end == b.start) {
    return std::vector<ArcCut>{ArcCut{p.arc, p.param, arc_sweep(a), p.point, a.end},
                               ArcCut{q.arc, 0.0, q.param, b.start, q.point}};
  }
  if (b.end == a.start) {
    return std::vector<ArcCut>{ArcCut{q.arc, q.param, arc_sweep(b), q.point, b.end},
                               ArcCut{p.arc, 0.0, p.param, a.start, p.point}};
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

ArcCrossings find_arc_crossings(const std::vector<OutlineArc>& arcs, const Gap& gap) {
  ArcCrossings found;
  if (arcs.empty()) return found;
  Hit low_lo, high_lo, low_hi, high_hi;
  if (!extreme_hits(arcs, gap.horizontal, gap.lo, low_lo, high_lo)) return found;
  if (!extreme_hits(arcs, gap.horizontal, gap.hi, low_hi, high_hi)) return found;
  if (low_lo.at.point == high_lo.at.point) return found;
  if (low_hi.at.point == high_hi.at.point) return found;
  std::optional<std::vector<ArcCut>> lower = cuts_between(arcs, low_lo.at, low_hi.at);
  std::optional<std::vector<ArcCut>> upper = cuts_between(arcs, high_lo.at, high_hi.at);
  if (!lower || !upper) return found;
  found.lower = ArcGapSide{low_lo.at, low_hi.at, std::move(*lower)};
  found.upper = ArcGapSide{high_lo.at, high_hi.at, std::move(*upper)};
  found.found = true;
  return found;
}

}  // namespace kestrow
