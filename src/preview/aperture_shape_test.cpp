/*
 * Checks aperture shapes against their exact SVG path text. standard_aperture turns a name and its
 * parameters into shape parts. read_aperture_macro followed by macro_aperture does the same for
 * macro definitions. Each case expects one part, and comparing whole strings pins both the point
 * order and the four-decimal numbers such as 0.7071.
 */
#include "preview/aperture_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrow::preview {
namespace {

TEST(StandardAperture, ShapesAndHoles) {
  struct Case {
    const char* name;
    std::vector<double> parameters;
    const char* d;
  };
  // The R case with a third parameter gets a round hole as a second subpath of the same part. The
  // two O cases put the rounded ends on the shorter side: left and right for 3 by 1, top and
  // bottom for 1 by 3. P with {2, 4, 45} puts four vertices on radius 1 starting at 45°, hence
  // (0.7071, 0.7071).
  const Case cases[] = {
      {"C", {2}, "M1 0A1 1 0 1 0 -1 0A1 1 0 1 0 1 0Z"},
      {"R", {2, 1, 0.5}, "M-1 -0.5L1 -0.5L1 0.5L-1 0.5ZM0.25 0A0.25 0.25 0 1 0 -0.25 0A0.25 0.25 0 1 0 0.25 0Z"},
      {"O", {3, 1}, "M-1 -0.5L1 -0.5A0.5 0.5 0 0 1 1 0.5L-1 0.5A0.5 0.5 0 0 1 -1 -0.5Z"},
      {"O", {1, 3}, "M0.5 -1L0.5 1A0.5 0.5 0 0 1 -0.5 1L-0.5 -1A0.5 0.5 0 0 1 0.5 -1Z"},
      {"P", {2, 4, 45}, "M0.7071 0.7071L-0.7071 0.7071L-0.7071 -0.7071L0.7071 -0.7071Z"},
  };
  for (const Case& c : cases) {
    auto shape = standard_aperture(c.name, c.parameters);
    ASSERT_TRUE(shape) << c.name;
    ASSERT_EQ(shape->parts.size(), 1u);
    EXPECT_EQ(shape->parts[0].d, c.d) << c.name;
  }
  // circle_diameter is what a draw strokes with; the renderer reads a negative value as no circle
  // and falls back to draw_width.
  EXPECT_DOUBLE_EQ(standard_aperture("C", std::vector<double>{0.3})->circle_diameter, 0.3);
  EXPECT_LT(standard_aperture("C", std::vector<double>{0.3, 0.1})->circle_diameter, 0);  // a ring is not a stroke
  // Only the rectangle flag is checked here; the renderer uses it to sweep the rectangle along
  // straight draws.
  EXPECT_TRUE(standard_aperture("R", std::vector<double>{2, 1})->rectangle);
  // An unknown name, a negative size, polygons of 2 and 13 vertices and a size of 1e300 all give
  // no shape.
  for (const auto& [name, parameters] : std::vector<std::pair<const char*, std::vector<double>>>{
           {"X", {1}}, {"C", {-1}}, {"P", {1, 2}}, {"P", {1, 13}}, {"R", {1e300, 1}}})
    EXPECT_FALSE(standard_aperture(name, parameters)) << name;
}

TEST(MacroAperture, PrimitivesRotateAboutTheOrigin) {
  struct Case {
    const char* body;
    std::vector<double> parameters;
    const char* d;
  };
  // $1 and $2 give the centre line a width of 4 and a height of 2, and its 90° turn makes it 2
  // wide and 4 tall. In AMS, $3=$1x2 turns 0.5 into a circle of diameter 1.
  const Case cases[] = {
      {"AMC*1,1,2,3,0,90*", {}, "M1 3A1 1 0 1 0 -1 3A1 1 0 1 0 1 3Z"},  // (3,0) turned to (0,3)
      {"AMV*20,1,1,0,0,4,0,0*", {}, "M0 0.5L4 0.5L4 -0.5L0 -0.5Z"},
      {"AMR*21,1,$1,$2,0,0,90*", {4, 2}, "M1 -2L1 2L-1 2L-1 -2Z"},
      {"AMO*4,1,3,0,0,1,0,1,1,0,0,0*", {}, "M0 0L1 0L1 1L0 0Z"},
      {"AMP*5,1,4,0,0,2,0*", {}, "M1 0L0 1L-1 0L0 -1Z"},
      {"AMS*$3=$1x2*1,1,$3,0,0*", {0.5}, "M0.5 0A0.5 0.5 0 1 0 -0.5 0A0.5 0.5 0 1 0 0.5 0Z"},
      {"AMK*0 a comment*1,1,1,0,0*", {}, "M0.5 0A0.5 0.5 0 1 0 -0.5 0A0.5 0.5 0 1 0 0.5 0Z"},
  };
  for (const Case& c : cases) {
    auto macro = read_aperture_macro(c.body);
    ASSERT_TRUE(macro) << c.body;
    // A scale of 1.0 keeps the macro's numbers as millimetres.
    ApertureShape shape = macro_aperture(*macro, c.parameters, 1.0);
    ASSERT_EQ(shape.parts.size(), 1u) << c.body;
    EXPECT_EQ(shape.parts[0].d, c.d) << c.body;
  }
}

TEST(MacroAperture, ExposureThermalAndUnits) {
  // The macro holds a dark circle, a clear circle (exposure 0) and a thermal (primitive 7), one
  // part each. At 25.4 mm per unit, the diameter-1 circle gets radius 12.7.
  auto macro = read_aperture_macro("AMT*1,1,1,0,0*1,0,0.5,0,0*7,0,0,2,1,0.2,0*");
  ASSERT_TRUE(macro);
  ApertureShape shape = macro_aperture(*macro, {}, 25.4);
  ASSERT_EQ(shape.parts.size(), 3u);
  EXPECT_TRUE(shape.parts[0].dark);
  EXPECT_FALSE(shape.parts[1].dark);
  EXPECT_EQ(shape.parts[0].d.substr(0, 9), "M12.7 0A1");  // inches scaled to millimetres
  // The thermal is four separate pieces.
  size_t pieces = 0;
  for (char c : shape.parts[2].d) pieces += c == 'M';
  EXPECT_EQ(pieces, 4u);
  // A macro without a name is refused, and so is an aperture definition that is not a macro.
  EXPECT_FALSE(read_aperture_macro("AM*"));
  EXPECT_FALSE(read_aperture_macro("ADD10C,1*"));
}

}  // namespace
}  // namespace kestrow::preview
