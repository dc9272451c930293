/*
 * Tests read_drill_holes on one-hole files in each number format and unit, on modal coordinates,
 * drilled and routed slots and the end of the program, and on damaged input. It also tests
 * render_holes on one circle and one slot. All expected values are in millimetres.
 */
#include "preview/drill_holes.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

TEST(DrillHoles, NumberFormatsAndUnits) {
  struct Case {
    const char* name;
    const char* bytes;
    double x;
    double y;
    double diameter;
  };
  // In the M72 case, trailing zeros are kept in 2.4. X7003 is 0.7003 inch, or 17.7876 mm, and
  // C0.0197 inch is 0.50038 mm.
  const Case cases[] = {
      {"decimal millimetres", "M48\nMETRIC\nT1C0.300\n%\nT1\nX15.000Y8.000\nM30\n", 15, 8, 0.3},
      {"inches, trailing zeros kept", "M48\nINCH,TZ\nT1C0.04\n%\nT1\nX10000Y5000\nM30\n", 25.4, 12.7, 1.016},
      {"inches, leading zeros kept", "M48\nINCH,LZ\nT1C0.04\n%\nT1\nX01Y005\nM30\n", 25.4, 12.7, 1.016},
      {"M72 and its 2.4 format", "%\nM48\nM72\nT01C0.0197\n%\nT01\nX7003Y2682\nM30\n", 17.7876, 6.8123, 0.50038},
      {"millimetres with a stated format", "M48\nMETRIC,LZ,000.00\nT1C1\n%\nT1\nX01234Y-001\nM30\n", 12.34, -1, 1},
      {"tool with feed and speed", "M48\nMETRIC\nT3F00S00C1.2\n%\nT3\nX1.0Y2.0\n", 1, 2, 1.2},
  };
  for (const Case& c : cases) {
    DrillHoles holes = read_drill_holes(c.bytes);
    ASSERT_EQ(holes.holes.size(), 1u) << c.name;
    EXPECT_NEAR(holes.holes[0].x, c.x, 1e-4) << c.name;
    EXPECT_NEAR(holes.holes[0].y, c.y, 1e-4) << c.name;
    EXPECT_NEAR(holes.holes[0].diameter, c.diameter, 1e-5) << c.name;
    EXPECT_FALSE(holes.holes[0].slot);
  }
}

TEST(DrillHoles, ModalCoordinatesSlotsAndEnd) {
  // The hits are X1.0Y1.0, then Y3.0 at (1,3). The G85 line is a slot from (5,5) to (9,5). G00
  // moves to (10,10) without cutting, and G01 between M15 and M16 routes a slot to (10,20).
  // X30.0Y30.0 after G05 is a hit again, and X99.0Y99.0 after M30 is never read.
  DrillHoles holes = read_drill_holes(
      "M48\nMETRIC\nT1C1.0\nT2C2.0\n%\nT1\nX1.0Y1.0\nY3.0\nT2\nX5.0Y5.0G85X9.0Y5.0\n"
      "G00X10.0Y10.0\nM15\nG01X10.0Y20.0\nM16\nG05\nX30.0Y30.0\nM30\nX99.0Y99.0\n");
  ASSERT_EQ(holes.holes.size(), 5u);
  EXPECT_DOUBLE_EQ(holes.holes[1].x, 1);
  EXPECT_DOUBLE_EQ(holes.holes[1].y, 3);
  EXPECT_TRUE(holes.holes[2].slot);
  EXPECT_DOUBLE_EQ(holes.holes[2].x, 5);
  EXPECT_DOUBLE_EQ(holes.holes[2].x1, 9);
  EXPECT_DOUBLE_EQ(holes.holes[2].diameter, 2);
  EXPECT_TRUE(holes.holes[3].slot);  // routed with the tool down
  EXPECT_DOUBLE_EQ(holes.holes[3].y, 10);
  EXPECT_DOUBLE_EQ(holes.holes[3].y1, 20);
  EXPECT_FALSE(holes.holes[4].slot);
  EXPECT_DOUBLE_EQ(holes.holes[4].x, 30);
}

TEST(DrillHoles, DrawnAsCirclesAndStrokes) {
  RenderedLayer layer = render_holes({{1, 2, 0.5}, {0, 0, 1, true, 4, 0}}, "D");
  EXPECT_EQ(layer.svg,
            "<g id=\"D\" fill=\"currentColor\" stroke-linecap=\"round\"><circle cx=\"1\" cy=\"2\" r=\"0.25\"/>"
            "<path fill=\"none\" stroke=\"currentColor\" stroke-width=\"1\" d=\"M0 0L4 0\"/></g>");
  // The bounds come from the slot's ends widened by its 0.5 radius, giving -0.5 to 4.5, and from
  // the circle's top at 2 + 0.25.
  EXPECT_DOUBLE_EQ(layer.bounds.min_x, -0.5);
  EXPECT_DOUBLE_EQ(layer.bounds.max_x, 4.5);
  EXPECT_DOUBLE_EQ(layer.bounds.max_y, 2.25);
}

TEST(DrillHoles, DamagedInputIsSkipped) {
  // Each input must return, and any hole it yields must lie within the 1e5 mm coordinate limit.
  for (const char* bytes : {"", "X", "T", "T1C", "TC1", "X1e999Y1", "X99999999999999999999Y1", "G85", "METRIC,.",
                            "INCH,00000000000000000000.00000000000", "T99\nX1Y1",
                            // Codes too large for an integer are skipped, not cast.
                            "X1Y1G99999999999999999999", "T1e300C1\nT1e300\nX1Y1"}) {
    DrillHoles holes = read_drill_holes(bytes);
    for (const Hole& h : holes.holes) EXPECT_LE(std::abs(h.x), 1e5) << bytes;
  }
}

}  // namespace
}  // namespace kestrow::preview
