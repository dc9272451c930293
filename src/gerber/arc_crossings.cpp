/*
 * Finds where the two edge lines of a tab's gap cross a board outline made of arcs, and which
 * stretches of arc the gap takes out. collect_arcs replays the profile's body and records each
 * multi-quadrant arc draw with its centre, radius and direction. arc_param and arc_sweep measure
 * positions along an arc as an angle from its start, in its drawing direction. find_arc_crossings
 * meets each edge line with every arc and keeps the lowest and highest crossing across the tab. It
 * pairs the lower crossings of both lines into one side and the upper ones into the other, and
 * cuts_between turns each pair into cuts.
 */
#include "gerber/arc_crossings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "gerber/tab_gap.h"

namespace kestrow {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// fmod keeps the sign of its argument, so a negative remainder gets one turn added: -pi/2 becomes
// 3 pi/2.
double wrap(double angle) {
  double a = std::fmod(angle, kTurn);
  if (a < 0) a += kTurn;
  return a;
}

int32_t offset_after(std::string_view s, char letter) {
  int32_t value = 0;
  size_t pos = s.find(letter);
  if (pos != std::string_view::npos) read_int32(s, ++pos, value);
  return value;
}

struct Hit {
  ArcPoint at;
  // The unrounded coordinate across the tab, used to rank crossings before the point is rounded to
  // file units.
  double across = 0;
};

// The lowest and highest points where the line (x = line for an 'x' tab, y = line for a 'y' tab) meets
// the arcs; a line that only touches a circle does not cross it.
bool extreme_hits(const std::vector<ProfileArc>& arcs, char axis, int64_t line, Hit& low, Hit& high) {
  bool any = false;
  for (size_t k = 0; k < arcs.size(); ++k) {
    const ProfileArc& a = arcs[k];
    const double along = static_cast<double>(line) - static_cast<double>(axis == 'x' ? a.cx : a.cy);
    // A line at or beyond the radius misses the circle or only touches it; both count as no
    // crossing.
    if (std::fabs(along) >= a.radius) continue;
    const double half = std::sqrt(a.radius * a.radius - along * along);
    const double centre_across = static_cast<double>(axis == 'x' ? a.cy : a.cx);
    for (double across : {centre_across - half, centre_across + half}) {
      const double x = axis == 'x' ? static_cast<double>(line) : across;
      const double y = axis == 'x' ? across : static_cast<double>(line);
      const double param = arc_param(a, x, y);
      // A partial arc keeps only crossings inside its sweep; the small tolerance lets a crossing
      // on the arc's end pass despite rounding.
      if (!a.full && param > arc_sweep(a) + 1e-12) continue;
      Hit hit{ArcPoint{static_cast<int>(k),
                       FilePoint{static_cast<int32_t>(std::llround(x)), static_cast<int32_t>(std::llround(y))}, param},
              across};
      // The first hit sets both extremes; later hits replace them only when strictly further out.
      if (!any || across < low.across) low = hit;
      if (!any || across > high.across) high = hit;
      any = true;
    }
  }
  return any;
}

bool same_point(FilePoint a, FilePoint b) { return a.x == b.x && a.y == b.y; }

// The stretches a gap between two crossings takes out: the short way round on one arc, or the ends of
// two arcs that join inside the gap.
std::optional<std::vector<ArcGapSide::Cut>> cuts_between(const std::vector<ProfileArc>& arcs, const ArcPoint& p,
                                                         const ArcPoint& q) {
  using Cut = ArcGapSide::Cut;
  if (p.arc == q.arc) {
    const ProfileArc& a = arcs[static_cast<size_t>(p.arc)];
    const ArcPoint& first = p.param <= q.param ? p : q;
    const ArcPoint& second = p.param <= q.param ? q : p;
    // On a full circle, crossings more than half a turn apart are closer the other way, through
    // the start. The cut then runs from the later one to the earlier one plus a turn, which keeps
    // from < to.
    if (a.full && second.param - first.param > std::numbers::pi) {
      // The short way passes the circle's start.
      return std::vector<Cut>{Cut{p.arc, second.param, first.param + kTurn, second.point, first.point}};
    }
    return std::vector<Cut>{Cut{p.arc, first.param, second.param, first.point, second.point}};
  }
  const ProfileArc& a = arcs[static_cast<size_t>(p.arc)];
  const ProfileArc& b = arcs[static_cast<size_t>(q.arc)];
  // A crossing on a full circle paired with one on another arc has no joint to cut through, so the
  // side is rejected.
  if (a.full || b.full) return std::nullopt;
  // The arcs must join end to start in drawing order: the earlier is cut from its crossing to its
  // end, the later from its start to its crossing.
  if (same_point(a.end, b.start)) {
    return std::vector<Cut>{Cut{p.arc, p.param, arc_sweep(a), p.point, a.end},
                            Cut{q.arc, 0.0, q.param, b.start, q.point}};
  }
  if (same_point(b.end, a.start)) {
    return std::vector<Cut>{Cut{q.arc, q.param, arc_sweep(b), q.point, b.end},
                            Cut{p.arc, 0.0, p.param, a.start, p.point}};
  }
  return std::nullopt;
}

}  // namespace

std::vector<ProfileArc> collect_arcs(const LayerFile& profile) {
  std::vector<ProfileArc> arcs;
  DrawingState state = start_drawing_state(profile);
  bool multi_quadrant = true;  // a full circle needs it; in force unless the file says otherwise
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    const std::string_view s = profile.lines[i].text;
    if (s.starts_with("G74")) multi_quadrant = false;
    if (s.starts_with("G75")) multi_quadrant = true;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    // Only draws with circular interpolation become arcs, and only in multi-quadrant mode.
    // state.point advances after every interpreted statement, including moves.
    if (state.draw && multi_quadrant && is_arc(state.interpolation)) {
      ProfileArc a;
      a.start = state.point;
      a.end = next;
      a.cx = int64_t{state.point.x} + offset_after(s, 'I');
      a.cy = int64_t{state.point.y} + offset_after(s, 'J');
      // The radius comes from the start alone; the end's distance to the centre is not checked.
      a.radius = std::hypot(static_cast<double>(a.start.x - a.cx), static_cast<double>(a.start.y - a.cy));
      a.clockwise = state.interpolation == Interpolation::Clockwise;
      a.full = same_point(a.start, a.end);
      a.aperture = state.aperture;
      a.statement = i;
      // A zero radius, from missing or zero offsets, is dropped.
      if (a.radius > 0) arcs.push_back(a);
    }
    state.point = next;
  }
  return arcs;
}

// The angle from the start's direction to the point's, turned in the arc's direction and wrapped
// into [0, 2 pi). For a counter-clockwise arc starting at angle 0, a point at -pi/2 gives 3 pi/2.
double arc_param(const ProfileArc& arc, double x, double y) {
  const double s = std::atan2(static_cast<double>(arc.start.y - arc.cy), static_cast<double>(arc.start.x - arc.cx));
  const double t = std::atan2(y - static_cast<double>(arc.cy), x - static_cast<double>(arc.cx));
  return arc.clockwise ? wrap(s - t) : wrap(t - s);
}

double arc_sweep(const ProfileArc& arc) {
  if (arc.full) return kTurn;
  return arc_param(arc, arc.end.x, arc.end.y);
}

ArcTabCrossings find_arc_crossings(const std::vector<ProfileArc>& arcs, const LayoutTab& tab, Unit unit, int decimals) {
  ArcTabCrossings found;
  if (arcs.empty()) return found;
  const TabGap gap = tab_gap(tab, unit, decimals);
  Hit low_lo, high_lo, low_hi, high_hi;
  // Both edge lines must meet some arc, or the tab has no sides on arcs.
  if (!extreme_hits(arcs, tab.axis, gap.lo, low_lo, high_lo)) return found;
  if (!extreme_hits(arcs, tab.axis, gap.hi, low_hi, high_hi)) return found;
  // A line whose lowest and highest crossings round to one point cannot bound both sides.
  if (low_lo.at.point.y == high_lo.at.point.y && low_lo.at.point.x == high_lo.at.point.x) return found;
  if (same_point(low_hi.at.point, high_hi.at.point)) return found;
  std::optional<std::vector<ArcGapSide::Cut>> lower = cuts_between(arcs, low_lo.at, low_hi.at);
  std::optional<std::vector<ArcGapSide::Cut>> upper = cuts_between(arcs, high_lo.at, high_hi.at);
  if (!lower || !upper) return found;
  found.lower = ArcGapSide{low_lo.at, low_hi.at, std::move(*lower)};
  found.upper = ArcGapSide{high_lo.at, high_hi.at, std::move(*upper)};
  found.found = true;
  return found;
}

}  // namespace kestrow
