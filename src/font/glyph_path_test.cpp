/*
 * Tests for parse_glyph_path, which turns one glyph's SVG path data into stroke segments scaled by
 * units-per-em. Most cases parse at scale 1, so the numbers stay in font units, and describe turns
 * the segments into text so whole vectors compare at once. The cases cover absolute and relative
 * commands, arcs and their flags, arcs that collapse to a line or to nothing, commands and bytes
 * that are stepped over, relative moves from the unscaled pen, exact division and an unusable
 * units-per-em.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "font/stroke_font.h"

namespace kestrow {
namespace {

// Segments written as "<command> x y i j clockwise" with the numbers in font units (scale 1).
std::vector<std::string> describe(const std::vector<StrokeSegment>& segments) {
  std::vector<std::string> out;
  // snprintf stops at the buffer's end, and %g prints six significant digits, so rounding residue
  // in the last bits does not show in the comparison.
  char text[160];
  for (const StrokeSegment& s : segments) {
    std::snprintf(text, sizeof text, "%c %g %g %g %g %d", s.command, s.x, s.y, s.i, s.j, s.clockwise ? 1 : 0);
    out.push_back(text);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(ParseGlyphPath, TheLetterOInEmUnits) {
  // Worked: at 1000 units per em, 120 becomes 0.12. The first arc runs from (120,560) to (520,560)
  // with radius 200, which is exactly half the chord, so k is 0 and the centre is the midpoint
  // (320,560). That gives i = 0.2, and sweep 0 gives clockwise.
  const auto segments = parse_glyph_path(
      "M 120.0,560.0 A 200.0,200.0 0.0 0,0 520.0,560.0 L 520.0,240.0 A 200.0,200.0 0.0 0,0 120.0,240.0 "
      "L 120.0,560.0",
      1000.0);
  ASSERT_EQ(segments.size(), 5u);
  const StrokeSegment expected[] = {{'M', 0.12, 0.56, 0, 0, false},
                                    {'A', 0.52, 0.56, 0.2, 0, true},
                                    {'L', 0.52, 0.24, 0, 0, false},
                                    {'A', 0.12, 0.24, -0.2, 0, true},
                                    {'L', 0.12, 0.56, 0, 0, false}};
  // The offsets come out of arc_centre's square root and products, so they are compared within a
  // tolerance, not exactly.
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(segments[k].command, expected[k].command);
    EXPECT_NEAR(segments[k].x, expected[k].x, 1e-12);
    EXPECT_NEAR(segments[k].y, expected[k].y, 1e-12);
    EXPECT_NEAR(segments[k].i, expected[k].i, 1e-12);
    EXPECT_NEAR(segments[k].j, expected[k].j, 1e-12);
    EXPECT_EQ(segments[k].clockwise, expected[k].clockwise);
  }
}

// `name` labels a failing case, `path` is parsed at scale 1 and `expected` is describe's text of
// the result.
struct PathCase {
  const char* name;
  const char* path;
  Lines expected;
};

TEST(ParseGlyphPath, Commands) {
  // Worked, small clockwise arc: from (320,760) to (520,560) with r = 200, x1 = -100 and y1 = 100,
  // so k = 1. Equal large and sweep flags negate k, which puts the centre at (320,560) and gives i
  // = 0, j = -200.
  const PathCase cases[] = {
      {"absolute lines and compact numbers", "M1,2L3,4 L-5.5e1,+6", {"M 1 2 0 0 0", "L 3 4 0 0 0", "L -55 6 0 0 0"}},
      {"a command stays in force",
       "M 0,0 10,10 L 20,20 30,30",
       {"M 0 0 0 0 0", "M 10 10 0 0 0", "L 20 20 0 0 0", "L 30 30 0 0 0"}},
      {"relative moves and lines",
       "m 10,20 l 30,0 m -5,-5 l 0,1",
       {"M 10 20 0 0 0", "L 40 20 0 0 0", "M 35 15 0 0 0", "L 35 16 0 0 0"}},
      {"horizontal and vertical lines carry the full point",
       "M 1,2 H 7 V 9 h -2 v 3",
       {"M 1 2 0 0 0", "H 7 2 0 0 0", "V 7 9 0 0 0", "H 5 9 0 0 0", "V 5 12 0 0 0"}},
      {"quarter arc, small and clockwise",
       "M 320,760 A 200,200 0 0,0 520,560",
       {"M 320 760 0 0 0", "A 520 560 0 -200 1"}},
      {"quarter arc, large and clockwise",
       "M 320,760 A 200,200 0 1,0 520,560",
       {"M 320 760 0 0 0", "A 520 560 200 0 1"}},
      {"quarter arc, small and counter-clockwise",
       "M 320,760 A 200,200 0 0,1 520,560",
       {"M 320 760 0 0 0", "A 520 560 200 0 0"}},
      {"relative arc", "M 100,0 a 50,50 0 0,1 -100,0", {"M 100 0 0 0 0", "A 0 0 -50 0 0"}},
      {"radius too short: centre halfway", "M 0,0 A 1,1 0 0,1 100,0", {"M 0 0 0 0 0", "A 100 0 50 0 0"}},
      {"zero radius: a straight line", "M 0,0 A 0,0 0 0,1 10,0", {"M 0 0 0 0 0", "L 10 0 0 0 0"}},
      {"arc back to its start: nothing", "M 5,5 A 10,10 0 0,1 5,5", {"M 5 5 0 0 0"}},
      {"other commands and their numbers are stepped over",
       "M 0,0 C 1,2 3,4 5,6 L 7,8 Z Q 1,2,3,4 T 5 6 S 1 2 3 4 L 9,9 z",
       {"M 0 0 0 0 0", "L 7 8 0 0 0", "L 9 9 0 0 0"}},
      {"stray bytes are skipped",
       "M 0,0 # L 1,1 , 2,2 ; L 3,3",
       {"M 0 0 0 0 0", "L 1 1 0 0 0", "L 2 2 0 0 0", "L 3 3 0 0 0"}},
      {"numbers before any command are ignored", "12 34 M 1,1", {"M 1 1 0 0 0"}},
      {"a missing coordinate reads as 0", "M 4", {"M 4 0 0 0 0"}},
      {"empty", "", {}},
  };
  // SCOPED_TRACE attaches the case name to every failure in the loop.
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(parse_glyph_path(c.path, 1.0)), c.expected);
  }
}

TEST(ParseGlyphPath, ScalesEverythingButKeepsThePenInFontUnits) {
  // The relative line must start from the unscaled current point (100, 0), not from the stored 0.1.
  EXPECT_EQ(describe(parse_glyph_path("M 100,0 l 100,50 A 100,100 0 0,1 400,50", 1000.0)),
            (Lines{"M 0.1 0 0 0 0", "L 0.2 0.05 0 0 0", "A 0.4 0.05 0.1 0 0"}));
}

TEST(ParseGlyphPath, DividesByUnitsPerEmExactly) {
  // Multiplying by a rounded reciprocal would be one unit in the last place off for values such as 700,
  // enough to tip a coordinate that lands on a rounding boundary of the written file format.
  const auto segments = parse_glyph_path("M 700,820 L 940,192.7 A 100,100 0 0,1 1140,192.7", 1000.0);
  ASSERT_EQ(segments.size(), 3u);
  // Exact equality holds because the parser divides by units-per-em, the same operation as the
  // expected value.
  EXPECT_EQ(segments[0].x, 700.0 / 1000.0);
  EXPECT_EQ(segments[0].y, 820.0 / 1000.0);
  EXPECT_EQ(segments[1].x, 940.0 / 1000.0);
  EXPECT_EQ(segments[1].y, 192.7 / 1000.0);
  EXPECT_EQ(segments[2].x, 1140.0 / 1000.0);
  EXPECT_EQ(segments[2].i, 100.0 / 1000.0);
}

// Zero and a negative value both fail the positivity check, so no path byte is read.
TEST(ParseGlyphPath, UnusableUnitsPerEmGivesNoSegments) {
  EXPECT_TRUE(parse_glyph_path("M 1,1 L 2,2", 0.0).empty());
  EXPECT_TRUE(parse_glyph_path("M 1,1 L 2,2", -5.0).empty());
}

}  // namespace
}  // namespace kestrow
