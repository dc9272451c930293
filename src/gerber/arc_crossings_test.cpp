#include "gerber/arc_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

constexpr const char* kHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n";

std::unique_ptr<LayerFile> profile_from(const std::string& body) {
  auto file = std::make_unique<LayerFile>();
  file->name = "board.gm1";
  read_gerber_statements(*file, std::string(kHeader) + body + "M02*\n");
  return file;
}

LayoutTab tab_at(char axis, double position) {
  LayoutTab tab;
  tab.axis = axis;
  tab.position = position;
  tab.span = 4.0;  // gap lines 2 mm either side
  tab.radius = 1.0;
  return tab;
}

// A 30 mm circle round (15, 15), drawn as one full turn.
const std::string kCircle = "X30000000Y15000000D02*\nG75*\nG03X30000000Y15000000I-15000000J0D01*\n";
// A 20 mm circle round (20, 20) in four quarter arcs, clockwise from the bottom.
const std::string kQuarters =
    "X20000000Y10000000D02*\nG75*\nG02*\nX10000000Y20000000I0J10000000D01*\nX20000000Y30000000I10000000J0D01*\n"
    "X30000000Y20000000I0J-10000000D01*\nX20000000Y10000000I-10000000J0D01*\n";
// A "D": straight bottom, half circle on top.
const std::string kHalfRound = "X0Y0D02*\nG01*\nX20000000Y0D01*\nG75*\nG03*\nX0Y0I-10000000J0D01*\n";

TEST(ArcCrossings, CollectsMultiQuadrantArcsOnly) {
  EXPECT_EQ(collect_arcs(*profile_from(kCircle)).size(), 1u);
  EXPECT_TRUE(collect_arcs(*profile_from(kCircle)).front().full);
  EXPECT_EQ(collect_arcs(*profile_from(kQuarters)).size(), 4u);
  // Single-quadrant offsets carry no sign: such arcs are not cut.
  EXPECT_TRUE(collect_arcs(*profile_from("X10000000Y0D02*\nG74*\nG03X0Y10000000I10000000J0D01*\n")).empty());
}

TEST(ArcCrossings, GapLinesMeetTheArcsOnBothSides) {
  struct Case {
    const char* name;
    const std::string& body;
    LayoutTab tab;
    bool found;
    FilePoint lower_lo, upper_hi;
    size_t lower_cuts;
  };
  const Case cases[] = {
      {"circle, x tab in the middle", kCircle, tab_at('x', 15.0), true, {13000000, 133931}, {17000000, 29866069}, 1},
      {"circle, y tab off the middle", kCircle, tab_at('y', 20.0), true, {303062, 18000000}, {28266499, 22000000}, 1},
      {"quarters, gap across the joint",
       kQuarters,
       tab_at('x', 20.0),
       true,
       {18000000, 10202041},
       {22000000, 29797959},
       2},
      {"gap line beyond the circle", kCircle, tab_at('x', 28.5), false, {}, {}, 0},
      {"straight bottom: no arc below", kHalfRound, tab_at('x', 10.0), false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    const auto profile = profile_from(c.body);
    const ArcTabCrossings found =
        find_arc_crossings(collect_arcs(*profile), c.tab, gerber_unit(*profile), gerber_decimals(*profile));
    ASSERT_EQ(found.found, c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(found.lower.at_lo.point.x, c.lower_lo.x) << c.name;
    EXPECT_EQ(found.lower.at_lo.point.y, c.lower_lo.y) << c.name;
    EXPECT_EQ(found.upper.at_hi.point.x, c.upper_hi.x) << c.name;
    EXPECT_EQ(found.upper.at_hi.point.y, c.upper_hi.y) << c.name;
    EXPECT_EQ(found.lower.cuts.size(), c.lower_cuts) << c.name;
    for (const auto& cut : found.lower.cuts) EXPECT_LT(cut.from, cut.to) << c.name;
  }
}

// On a full circle the gap at the circle's start takes the short way round, through the start.
TEST(ArcCrossings, AGapAcrossTheCirclesStartPassesIt) {
  const auto profile = profile_from(kCircle);
  const ArcTabCrossings found =
      find_arc_crossings(collect_arcs(*profile), tab_at('y', 15.0), gerber_unit(*profile), gerber_decimals(*profile));
  ASSERT_TRUE(found.found);
  ASSERT_EQ(found.upper.cuts.size(), 1u);  // the right side, where the circle starts
  const auto& cut = found.upper.cuts.front();
  EXPECT_NEAR(cut.to - cut.from, 2 * std::asin(2.0 / 15.0), 1e-6);
  EXPECT_GT(cut.to, 6.28);
}

}  // namespace
}  // namespace kestrow
