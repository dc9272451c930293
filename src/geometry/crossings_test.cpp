#include "geometry/crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace kestrow {

void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

OutlineArc arc(Point start, Point end, int32_t i, int32_t j, bool clockwise) {
  return OutlineArc{arc_through(start, end, i, j, clockwise, true), 10, 0};
}

// A 30 mm circle round (15, 15) in micrometres, drawn as one full turn counter-clockwise from the right.
const std::vector<OutlineArc> kCircle = {arc({30000000, 15000000}, {30000000, 15000000}, -15000000, 0, false)};
// A 20 mm circle round (20, 20) in four quarter arcs, clockwise from the bottom.
const std::vector<OutlineArc> kQuarters = {
    arc({20000000, 10000000}, {10000000, 20000000}, 0, 10000000, true),
    arc({10000000, 20000000}, {20000000, 30000000}, 10000000, 0, true),
    arc({20000000, 30000000}, {30000000, 20000000}, 0, -10000000, true),
    arc({30000000, 20000000}, {20000000, 10000000}, -10000000, 0, true),
};
// The top of a "D": a half circle from (20, 0) back to (0, 0) over the top.
const std::vector<OutlineArc> kHalfRound = {arc({20000000, 0}, {0, 0}, -10000000, 0, false)};

// A gap 4 mm wide round `centre` (mm), through horizontal edges for an 'x' tab.
Gap gap_at(bool horizontal, double centre) {
  return Gap{horizontal, std::llround((centre - 2) * 1e6), std::llround((centre + 2) * 1e6)};
}

Outline of_arcs(const std::vector<OutlineArc>& arcs) {
  Outline outline;
  outline.arcs = arcs;
  return outline;
}

TEST(EdgeCrossings, GapLinesMeetTheArcsOnBothSides) {
  struct Case {
    const char* name;
    const std::vector<OutlineArc>& arcs;
    Gap gap;
    bool found;
    Point lower_lo, upper_hi;
    size_t lower_cuts;
  };
  const Case cases[] = {
      {"circle, gap across x in the middle",
       kCircle,
       gap_at(true, 15.0),
       true,
       {13000000, 133931},
       {17000000, 29866069},
       1},
      {"circle, gap across y off the middle",
       kCircle,
       gap_at(false, 20.0),
       true,
       {303062, 18000000},
       {28266499, 22000000},
       1},
      {"quarters, gap across the joint",
       kQuarters,
       gap_at(true, 20.0),
       true,
       {18000000, 10202041},
       {22000000, 29797959},
       2},
      {"gap line beyond the circle", kCircle, gap_at(true, 28.5), false, {}, {}, 0},
      {"half circle: both lines cross it once only", kHalfRound, gap_at(true, 10.0), false, {}, {}, 0},
      {"no arcs", {}, gap_at(true, 10.0), false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    const EdgeCrossings found = find_edge_crossings(of_arcs(c.arcs), c.gap);
    ASSERT_EQ(found.found, c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(found.lower.at_lo.point, c.lower_lo) << c.name;
    EXPECT_EQ(found.upper.at_hi.point, c.upper_hi) << c.name;
    EXPECT_EQ(found.lower.cuts.size(), c.lower_cuts) << c.name;
    for (const EdgeCut& cut : found.lower.cuts) EXPECT_LT(cut.from, cut.to) << c.name;
  }
}

// On a full circle the gap at the circle's start takes the short way round, through the start.
TEST(EdgeCrossings, AGapAcrossTheCirclesStartPassesIt) {
  const EdgeCrossings found = find_edge_crossings(of_arcs(kCircle), gap_at(false, 15.0));
  ASSERT_TRUE(found.found);
  ASSERT_EQ(found.upper.cuts.size(), 1u);  // the right side, where the circle starts
  const EdgeCut& cut = found.upper.cuts.front();
  EXPECT_NEAR(cut.to - cut.from, 2 * std::asin(2.0 / 15.0), 1e-6);
  EXPECT_GT(cut.to, 6.28);
}

// A closed polygon of straight lines in micrometres, drawn corner to corner in the given order.
Outline polygon(const std::vector<Point>& corners, bool reverse_every_other = false) {
  Outline outline;
  for (size_t k = 0; k < corners.size(); ++k) {
    Point a = corners[k], b = corners[(k + 1) % corners.size()];
    if (reverse_every_other && k % 2 == 1) std::swap(a, b);
    outline.lines.push_back(OutlineLine{a, b, 10, k});
  }
  return outline;
}

TEST(EdgeCrossings, GapLinesMeetLinesAtAnyAngle) {
  // A 100 x 30 mm board whose top edge rises 0.02 mm from left to right.
  const Outline rising = polygon({{0, 0}, {100000000, 0}, {100000000, 30020000}, {0, 30000000}});
  // A board with its lower-right and upper-left corners cut off at 45 degrees.
  const Outline diagonal =
      polygon({{0, 0}, {40000000, 0}, {50000000, 10000000}, {50000000, 30000000}, {10000000, 30000000}, {0, 20000000}});
  // A 50 x 30 board with a 4 mm deep, 6 mm wide notch in its top edge from 22 to 28 mm, drawn in strokes of
  // both directions.
  const Outline notched = polygon({{0, 0},
                                   {50000000, 0},
                                   {50000000, 30000000},
                                   {28000000, 30000000},
                                   {28000000, 26000000},
                                   {22000000, 26000000},
                                   {22000000, 30000000},
                                   {0, 30000000}},
                                  true);
  // A trapezoid whose sides lean in by 5 mm over its 30 mm height.
  const Outline trapezoid = polygon({{0, 0}, {50000000, 0}, {45000000, 30000000}, {5000000, 30000000}});
  struct Case {
    const char* name;
    const Outline& outline;
    Gap gap;
    bool found;
    Point upper_lo, upper_hi;
    size_t upper_cuts;
  };
  const Case cases[] = {
      {"rising top edge", rising, gap_at(true, 50.0), true, {48000000, 30009600}, {52000000, 30010400}, 1},
      {"slanted corner on the right", diagonal, gap_at(false, 5.0), true, {43000000, 3000000}, {47000000, 7000000}, 1},
      {"across the corner where the slant meets the side",
       diagonal,
       gap_at(false, 10.0),
       true,
       {48000000, 8000000},
       {50000000, 12000000},
       2},
      {"in the notch: its floor", notched, gap_at(true, 25.0), true, {23000000, 26000000}, {27000000, 26000000}, 1},
      {"across the notch's side: a step, no clean cut", notched, gap_at(true, 21.0), false, {}, {}, 0},
      {"inside the notch, off its middle: its floor",
       notched,
       gap_at(true, 25.0 - 0.5),
       true,
       {22500000, 26000000},
       {26500000, 26000000},
       1},
      {"wider than the notch: a step down and up", notched, Gap{true, 21000000, 29000000}, false, {}, {}, 0},
      {"beside the board", rising, gap_at(true, 101.0), false, {}, {}, 0},
      {"across a side steeper than 45 degrees to the edge", trapezoid, gap_at(true, 48.0), false, {}, {}, 0},
      {"along the same side, for a gap across y",
       trapezoid,
       gap_at(false, 15.0),
       true,
       {47833333, 13000000},
       {47166667, 17000000},
       1},
  };
  for (const Case& c : cases) {
    const EdgeCrossings found = find_edge_crossings(c.outline, c.gap);
    ASSERT_EQ(found.found, c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(found.upper.at_lo.point, c.upper_lo) << c.name;
    EXPECT_EQ(found.upper.at_hi.point, c.upper_hi) << c.name;
    EXPECT_EQ(found.upper.cuts.size(), c.upper_cuts) << c.name;
    for (const EdgeCut& cut : found.upper.cuts) {
      EXPECT_TRUE(cut.line) << c.name;
      EXPECT_LT(cut.from, cut.to) << c.name;
    }
  }
}

TEST(SpanningEdges, LowestAndHighestEdgesCoveringTheWholeGap) {
  // A 100 x 80 rectangle with a notch in its top edge from x = 40 to x = 60, and a vertical edge.
  const std::vector<Segment> edges = {
      {0, 0, 100, 0, 10, 0},   {0, 80, 40, 80, 10, 1}, {60, 80, 100, 80, 10, 2},
      {40, 70, 60, 70, 10, 3}, {0, 0, 0, 80, 10, 4},
  };
  struct Case {
    const char* name;
    Gap gap;
    int lowest, highest;
  };
  const Case cases[] = {
      {"left of the notch", {true, 10, 30}, 0, 1},
      {"in the notch", {true, 45, 55}, 0, 3},
      {"across the notch's side: the top is not spanned", {true, 35, 45}, 0, 0},
      {"an end exactly at an edge's end still spans it", {true, 60, 100}, 0, 2},
      {"beyond the board", {true, 90, 110}, -1, -1},
      {"vertical edges only for a gap across y", {false, 10, 20}, 4, 4},
  };
  for (const Case& c : cases) {
    const SpanningEdges found = find_spanning_edges(edges, c.gap);
    EXPECT_EQ(found.lowest, c.lowest) << c.name;
    EXPECT_EQ(found.highest, c.highest) << c.name;
    EXPECT_EQ(found.two(), c.lowest >= 0 && c.lowest != c.highest) << c.name;
  }
}

}  // namespace
}  // namespace kestrow
