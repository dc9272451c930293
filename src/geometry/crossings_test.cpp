#include "geometry/crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrow {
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

TEST(ArcCrossings, GapLinesMeetTheArcsOnBothSides) {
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
    const ArcCrossings found = find_arc_crossings(c.arcs, c.gap);
    ASSERT_EQ(found.found, c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(found.lower.at_lo.point, c.lower_lo) << c.name;
    EXPECT_EQ(found.upper.at_hi.point, c.upper_hi) << c.name;
    EXPECT_EQ(found.lower.cuts.size(), c.lower_cuts) << c.name;
    for (const ArcCut& cut : found.lower.cuts) EXPECT_LT(cut.from, cut.to) << c.name;
  }
}

// On a full circle the gap at the circle's start takes the short way round, through the start.
TEST(ArcCrossings, AGapAcrossTheCirclesStartPassesIt) {
  const ArcCrossings found = find_arc_crossings(kCircle, gap_at(false, 15.0));
  ASSERT_TRUE(found.found);
  ASSERT_EQ(found.upper.cuts.size(), 1u);  // the right side, where the circle starts
  const ArcCut& cut = found.upper.cuts.front();
  EXPECT_NEAR(cut.to - cut.from, 2 * std::asin(2.0 / 15.0), 1e-6);
  EXPECT_GT(cut.to, 6.28);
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
