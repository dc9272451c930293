#include "gerber/copper_clearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

std::unique_ptr<LayerFile> layer_from(const std::string& text) {
  auto file = std::make_unique<LayerFile>();
  file->name = "board.gtl";
  read_gerber_statements(*file, text);
  return file;
}

// A 40 x 30 mm board's copper: a 0.2 mm trace along x = 1 mm, a 1 x 0.5 mm pad at (38.9, 10), a region
// whose corner reaches y = 29.5 mm, and an arc from (5, 3) to (5, 27) round (5, 15) that swings out to
// x = 17 mm between its ends.
const char* const kCopper =
    "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.200000*%\n%ADD11R,1.000000X0.500000*%\n"
    "D10*\nG01*\nX1000000Y5000000D02*\nX1000000Y20000000D01*\n"
    "D11*\nX38900000Y10000000D03*\n"
    "G36*\nX10000000Y10000000D02*\nX20000000Y29500000D01*\nX10000000Y29500000D01*\nX10000000Y10000000D01*\nG37*\n"
    "D10*\nX5000000Y3000000D02*\nG03*\nX5000000Y27000000I0J12000000D01*\nG01*\nM02*\n";

TEST(CopperClearance, NearestCopperToTheLinesWithApertureExtents) {
  auto layer = layer_from(kCopper);
  struct Case {
    std::vector<CutLine> lines;
    double nearest;
    double within = 1e-9;  // an arc is followed by chords, widened by up to 5 um to keep the whole arc
  };
  const Case cases[] = {
      {{{true, 0.0}}, 0.9},                // the trace's edge, 1 mm - 0.1 mm
      {{{true, 40.0}}, 0.6},               // the pad's edge at 38.9 + 0.5
      {{{true, 0.0}, {true, 40.0}}, 0.6},  // the nearest of both
      {{{false, 30.0}}, 0.5},              // the region's corner, drawn without an aperture
      {{{false, 0.0}}, 2.9, 0.005},        // the arc's start point with the trace's half width
      {{{true, 39.0}}, 0.0},               // a line through the pad
      {{}, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(copper_clearance(*layer, c.lines), c.nearest, c.within) << c.nearest;
  }
  auto empty = layer_from("%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  EXPECT_LT(copper_clearance(*empty, {{true, 0.0}}), 0.0);
}

// The shapes the tabs keep clear of: each draw and flash with its pen, the region's edges without one, the
// arc as chords along it.
TEST(CopperClearance, ShapesOfTheCopper) {
  auto layer = layer_from(kCopper);
  const std::vector<CopperShape> shapes = copper_shapes(*layer);
  ASSERT_GT(shapes.size(), 6u);  // the trace, the pad, three region edges, the arc's chords
  EXPECT_NEAR(shapes[0].from.y, 5.0, 1e-9);
  EXPECT_NEAR(shapes[0].to.y, 20.0, 1e-9);
  EXPECT_NEAR(shapes[0].half.x, 0.1, 1e-9);
  EXPECT_NEAR(shapes[1].from.x, 38.9, 1e-9);
  EXPECT_NEAR(shapes[1].half.x, 0.5, 1e-9);
  EXPECT_NEAR(shapes[1].half.y, 0.25, 1e-9);
  EXPECT_EQ(shapes[2].half.x, 0.0);
  double reach = 0.0;
  for (size_t k = 5; k < shapes.size(); ++k) {
    EXPECT_NEAR(shapes[k].half.y, 0.1 + 0.0025, 0.0025);
    reach = std::max(reach, shapes[k].to.x + shapes[k].half.x);
  }
  EXPECT_NEAR(reach, 17.1, 0.005);
  EXPECT_NEAR(shapes.back().to.y, 27.0, 1e-9);
}

// An inch layer measures in millimetres too.
TEST(CopperClearance, InchLayer) {
  auto layer = layer_from("%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.01000*%\nD10*\nX10000Y0D02*\nX10000Y50000D01*\nM02*\n");
  EXPECT_NEAR(copper_clearance(*layer, {{true, 0.0}}), 2.54 - 0.127, 1e-9);
}

// Older files flash a pad by a bare "D03*" after a move: the pad is copper all the same.
TEST(CopperClearance, BareFlash) {
  auto layer = layer_from("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.000000*%\nD10*\nX10000000Y2000000D02*\nD03*\nM02*\n");
  EXPECT_NEAR(copper_clearance(*layer, {{false, 0.0}}), 1.5, 1e-9);
}

// Both arc modes and an aperture defined in the body: a single-quadrant arc's offsets carry no sign, and
// its centre is the one that makes a quarter turn; a pad whose aperture the body defines has its size.
TEST(CopperClearance, SingleQuadrantArcsAndApertureDefinedInTheBody) {
  struct Case {
    const char* body;
    CutLine line;
    double nearest;
  };
  const Case cases[] = {
      // A quarter round the origin from (7.07, -7.07) to (7.07, 7.07): it swings out to x = 10.
      {"G74*\nD10*\nX7071068Y-7071068D02*\nG03*\nX7071068Y7071068I7071068J7071068D01*\n", {true, 9.0}, 0.0},
      {"G74*\nD10*\nX7071068Y-7071068D02*\nG03*\nX7071068Y7071068I7071068J7071068D01*\n", {true, 10.5}, 0.5},
      // A half round the origin from (10, 0) to (-10, 0), over the top and, clockwise, under the bottom.
      {"G75*\nD10*\nX10000000Y0D02*\nG03*\nX-10000000Y0I-10000000J0D01*\n", {false, 9.0}, 0.0},
      {"G75*\nD10*\nX10000000Y0D02*\nG03*\nX-10000000Y0I-10000000J0D01*\n", {false, 11.0}, 1.0},
      {"G75*\nD10*\nX10000000Y0D02*\nG02*\nX-10000000Y0I-10000000J0D01*\n", {false, -9.0}, 0.0},
      {"G75*\nD10*\nX10000000Y0D02*\nG02*\nX-10000000Y0I-10000000J0D01*\n", {false, 9.0}, 9.0},
      {"%ADD12C,2.000000*%\nD12*\nX0Y0D03*\n", {true, 2.0}, 1.0},
  };
  for (const Case& c : cases) {
    auto layer = layer_from(std::string("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.000000*%\n") + c.body + "M02*\n");
    EXPECT_NEAR(copper_clearance(*layer, {c.line}), c.nearest, 0.01) << c.body;
  }
}

}  // namespace
}  // namespace kestrow
