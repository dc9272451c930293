/*
 * Each test runs render_gerber on a small Gerber program and checks the SVG by substring search,
 * so the expected strings fix exact number formatting and path order. Most cases go through
 * mm_layer, where 1000000 in a coordinate is 1 mm. A circle flash is written as two relative
 * half-arcs starting at its rightmost point, so expectations such as "M2 -2a" name the flash
 * centre plus the radius.
 */
#include "preview/gerber_render.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

/// A layer in millimetres with 6 decimals and one 0.5 mm circle aperture D10 selected, then `body`.
std::string mm_layer(const std::string& body) {
  // The body needs no M02 of its own; if it holds one, reading stops there and this final M02 is
  // never reached.
  return "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n" + body + "M02*\n";
}

// Overlapping matches are counted too, since each search restarts one character after the previous
// match.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(RenderGerber, CoordinatesFollowTheFormatAndUnits) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  // Each expectation is the first flash's centre x plus its radius. In 4.6, X1500000 is 1.5 mm and
  // a 1 mm circle starts at 2. In 2.4 inches, X10000 is 1 in, or 25.4 mm, and adding the 1.27 mm
  // radius gives 26.67. In 3.3 with trailing zeros omitted, X12 pads to 120000 thousandths, which
  // is 120 mm. Incremental adds 0.5 to the D02 point at 1. The bare X3000000 keeps Y at 2 and
  // repeats D03.
  const Case cases[] = {
      {"millimetres, leading zeros omitted", "%FSLAX46Y46*%%MOMM*%%ADD10C,1*%D10*X1500000Y-2000000D03*",
       "M2 -2a0.5 0.5 0 1 0 -1 0"},
      {"inches", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*X10000Y5000D03*", "M26.67 12.7a1.27"},
      {"inches by G70", "%FSLAX24Y24*%G70*%ADD10C,0.1*%D10*X10000Y5000D03*", "M26.67 12.7a1.27"},
      {"trailing zeros omitted", "%FSTAX33Y33*%%MOMM*%%ADD10C,1*%D10*X12Y001D03*", "M120.5 1a"},
      {"a decimal point", "%FSLAX46Y46*%%MOMM*%%ADD10C,1*%D10*X1.25Y2.0D03*", "M1.75 2a"},
      {"incremental", "%FSLIX46Y46*%%MOMM*%%ADD10C,1*%D10*X1000000Y1000000D02*X500000Y0D03*", "M2 1a"},
      {"modal coordinate and operation", "%FSLAX46Y46*%%MOMM*%%ADD10C,1*%D10*X1000000Y2000000D03*X3000000*", "M3.5 2a"},
  };
  for (const Case& c : cases) {
    RenderedLayer layer = render_gerber(c.bytes, "L");
    EXPECT_NE(layer.svg.find(c.expected), std::string::npos) << c.name << ": " << layer.svg;
  }
}

TEST(RenderGerber, FlashesOfOneApertureJoinInOnePath) {
  // D11 is a 2 by 1 rectangle, so each flash is a relative four-sided subpath from its lower-left
  // corner at x − 1, y − 0.5.
  RenderedLayer layer = render_gerber(mm_layer("%ADD11R,2X1*%D11*X0Y0D03*X5000000Y0D03*X10000000Y0D03*"), "top");
  EXPECT_EQ(count(layer.svg, "<path"), 1u) << layer.svg;
  EXPECT_NE(layer.svg.find("<path d=\"M-1 -0.5l2 0l0 1l-2 0zM4 -0.5l2 0l0 1l-2 0zM9 -0.5l2 0l0 1l-2 0z\"/>"),
            std::string::npos)
      << layer.svg;
  // Standard apertures are written straight into the path, so no definitions or references appear.
  EXPECT_EQ(layer.svg.find("<use"), std::string::npos);
  EXPECT_EQ(layer.svg.find("<defs>"), std::string::npos);
  // rfind from position 0 only checks that the svg begins with this group tag.
  EXPECT_EQ(layer.svg.rfind("<g id=\"top\" fill=\"currentColor\"", 0), 0u);
  EXPECT_DOUBLE_EQ(layer.bounds.min_x, -0.5);  // the aperture's smaller side around the flashes
  EXPECT_DOUBLE_EQ(layer.bounds.max_x, 10.5);
}

TEST(RenderGerber, DrawsWithACircleAreRoundStrokesJoinedWhereTheyMeet) {
  // The two connected D01 strokes share one subpath, and the D02 to (5, 5) starts another. All of
  // them form one stroked path whose width is the circle's 0.5 mm diameter.
  RenderedLayer layer = render_gerber(
      mm_layer("X0Y0D02*X1000000Y0D01*X1000000Y1000000D01*X5000000Y5000000D02*X6000000Y5000000D01*"), "L");
  EXPECT_NE(
      layer.svg.find("<path fill=\"none\" stroke=\"currentColor\" stroke-width=\"0.5\" d=\"M0 0L1 0L1 1M5 5L6 5\"/>"),
      std::string::npos)
      << layer.svg;
  // draws keeps one entry per D01 segment, not per subpath; the second segment runs from (1, 0) to
  // (1, 1).
  ASSERT_EQ(layer.draws.size(), 3u);
  EXPECT_DOUBLE_EQ(layer.draws[1].y1, 1.0);
}

TEST(RenderGerber, ArcsTurnTheWayTheFileSays) {
  struct Case {
    const char* name;
    std::string body;
    const char* expected;
  };
  // In Gerber's y-up coordinates, counterclockwise arcs get SVG sweep flag 1 and clockwise arcs
  // get 0; every expected piece has large-arc 0. The three-quarter arc from 0° to 270° splits at
  // 135°, (−0.7071, 0.7071), and the full circle splits at 180°, (−1, 0).
  const Case cases[] = {
      {"counterclockwise quarter", "G75*X1000000Y0D02*G03X0Y1000000I-1000000J0D01*", "M1 0A1 1 0 0 1 0 1"},
      {"clockwise quarter", "G75*X0Y1000000D02*G02X1000000Y0I0J-1000000D01*", "M0 1A1 1 0 0 0 1 0"},
      // More than half a turn is written as two arcs, a full circle too.
      {"three quarters", "G75*X1000000Y0D02*G03X0Y-1000000I-1000000J0D01*",
       "M1 0A1 1 0 0 1 -0.7071 0.7071A1 1 0 0 1 0 -1"},
      {"full circle", "G75*X1000000Y0D02*G03X1000000Y0I-1000000J0D01*", "M1 0A1 1 0 0 1 -1 0A1 1 0 0 1 1 0"},
      // Single quadrant: the offsets have no sign; the centre is the one that gives at most 90°.
      {"single quadrant", "G74*X1000000Y0D02*G03X0Y1000000I1000000J0D01*", "M1 0A1 1 0 0 1 0 1"},
      {"single quadrant clockwise", "G74*X0Y1000000D02*G02X1000000Y0I0J1000000D01*", "M0 1A1 1 0 0 0 1 0"},
  };
  for (const Case& c : cases) {
    RenderedLayer layer = render_gerber(mm_layer(c.body), "L");
    EXPECT_NE(layer.svg.find(c.expected), std::string::npos) << c.name << ": " << layer.svg;
    // A three-quarter arc or full circle stays a single Draw, even though the SVG writes it as two
    // arcs.
    ASSERT_EQ(layer.draws.size(), 1u) << c.name;
    EXPECT_TRUE(layer.draws[0].arc);
    // Every case resolves to the origin as centre. In the G74 counterclockwise case, the unsigned
    // I1 from (1, 0) leaves (0, 0) and (2, 0) as candidates.
    EXPECT_NEAR(layer.draws[0].cx, 0, 1e-9) << c.name;
    EXPECT_NEAR(layer.draws[0].cy, 0, 1e-9) << c.name;
  }
}

TEST(RenderGerber, RegionsAreFilledContoursAndNotDraws) {
  // The first contour closes itself by returning to (0, 0). The D02 to (5, 0) starts a second
  // even-odd path, which ends at (6, 1) and is still closed with Z.
  RenderedLayer layer =
      render_gerber(mm_layer("G36*X0Y0D02*X2000000Y0D01*X2000000Y2000000D01*X0Y0D01*X5000000Y0D02*X6000000Y0D01*"
                             "X6000000Y1000000D01*G37*"),
                    "L");
  EXPECT_NE(layer.svg.find("<path fill-rule=\"evenodd\" d=\"M0 0L2 0L2 2L0 0Z\"/>"), std::string::npos) << layer.svg;
  EXPECT_NE(layer.svg.find("<path fill-rule=\"evenodd\" d=\"M5 0L6 0L6 1Z\"/>"), std::string::npos) << layer.svg;
  // D01 between G36 and G37 only builds contours, so no stroke is recorded.
  EXPECT_TRUE(layer.draws.empty());
}

TEST(RenderGerber, ClearPolarityErasesOnlyWhatCameBefore) {
  RenderedLayer layer =
      render_gerber(mm_layer("%LPC*%X9000000Y9000000D03*%LPD*%X0Y0D03*%LPC*%X1000000Y0D03*%LPD*%X2000000Y0D03*"), "L");
  // The first clear flash has nothing under it: no mask. The second erases the flash at 0 only.
  EXPECT_EQ(count(layer.svg, "<mask "), 1u);
  EXPECT_EQ(layer.svg.find("M9.25 9a"), std::string::npos);
  // The dark flash at 0 sits in a group masked by L-m0. That mask holds the clear flash at 1
  // painted black, the mask colour that hides.
  size_t masked =
      layer.svg.find("<g mask=\"url(#L-m0)\"><path d=\"M0.25 0a0.25 0.25 0 1 0 -0.5 0a0.25 0.25 0 1 0 0.5 0z\"/></g>");
  EXPECT_NE(masked, std::string::npos) << layer.svg;
  EXPECT_NE(layer.svg.find("<g color=\"#000\" fill=\"#000\"><path d=\"M1.25 0a0.25 0.25 0 1 0 -0.5 0a0.25 0.25 0 1 0 "
                           "0.5 0z\"/></g></mask>"),
            std::string::npos);
  // Searching from the masked group's position checks that the dark flash at 2 comes after it,
  // outside any mask.
  EXPECT_NE(layer.svg.find("<path d=\"M2.25 0a", masked), std::string::npos);
}

TEST(RenderGerber, ApertureMacrosAndStandardHoles) {
  // PAD is a primitive-21 centre-line rectangle, $1 wide and $2 high, minus a circle of diameter
  // $3 with exposure 0. D20 fills these with 2, 1 and 0.4.
  RenderedLayer layer = render_gerber(
      mm_layer("%AMPAD*21,1,$1,$2,0,0,0*1,0,$3,0,0*%%ADD20PAD,2X1X0.4*%%ADD21C,1X0.5*%D20*X0Y0D03*D21*X3000000Y0D03*"),
      "L");
  // The macro's clear circle becomes a mask inside the aperture's own group, which the flash references.
  EXPECT_NE(layer.svg.find("<g id=\"L-a1\"><g mask=\"url(#L-a1-m0)\">"), std::string::npos) << layer.svg;
  EXPECT_NE(layer.svg.find("d=\"M-1 -0.5L1 -0.5L1 0.5L-1 0.5Z\""), std::string::npos);
  // A macro flash is a single use of the aperture's definition, placed at the flash point.
  EXPECT_EQ(count(layer.svg, "<use href=\"#L-a1\" x=\"0\" y=\"0\"/>"), 1u);
  // A standard hole: the flash is its own even-odd path, outline and hole.
  EXPECT_NE(layer.svg.find("<path fill-rule=\"evenodd\" d=\"M3.5 0a0.5 0.5 0 1 0 -1 0a0.5 0.5 0 1 0 1 "
                           "0zm-0.25 0a0.25 0.25 0 1 0 -0.5 0a0.25 0.25 0 1 0 0.5 0z\"/>"),
            std::string::npos)
      << layer.svg;
  // D21 is a standard circle with a hole, so it gets no definition of its own.
  EXPECT_EQ(layer.svg.find("L-a2"), std::string::npos);
}

TEST(RenderGerber, RectangleDrawsSweepTheRectangle) {
  // The 1 by 2 rectangle swept from (0, 0) to (4, 0) covers −0.5..4.5 by −1..1 and is filled, not
  // stroked.
  RenderedLayer layer = render_gerber(mm_layer("%ADD11R,1X2*%D11*X0Y0D02*X4000000Y0D01*"), "L");
  EXPECT_NE(layer.svg.find("<path d=\"M-0.5 -1L4.5 -1L4.5 1L-0.5 1Z\"/>"), std::string::npos) << layer.svg;
}

TEST(RenderGerber, StepAndRepeatPlacesCopies) {
  // A flash before the block is not repeated with it.
  RenderedLayer layer = render_gerber(mm_layer("X-5000000Y0D03*%SRX2Y2I10J5*%X0Y0D03*%SR*%"), "L");
  EXPECT_EQ(count(layer.svg, "M0.25 0a"), 4u) << layer.svg;
  EXPECT_EQ(count(layer.svg, "M-4.75 0a"), 1u);
  for (const char* shift : {"translate(10 0)", "translate(0 5)", "translate(10 5)"})
    EXPECT_NE(layer.svg.find(shift), std::string::npos) << shift;
  // Bounds include the copies: 10 + 0.25 and 5 + 0.25.
  EXPECT_DOUBLE_EQ(layer.bounds.max_x, 10.25);
  EXPECT_DOUBLE_EQ(layer.bounds.max_y, 5.25);
}

TEST(RenderGerber, StopsAtTheEndOfFileAndSkipsWhatItCannotDraw) {
  // The M02 in the body ends reading, so the flash at 2 is never drawn.
  RenderedLayer layer = render_gerber(mm_layer("X1000000Y0D03*M02*X2000000Y0D03*"), "L");
  EXPECT_EQ(count(layer.svg, "<path"), 1u);
  EXPECT_EQ(count(layer.svg, "M1.25 0a"), 1u);
  // D99 was never defined, so neither the flash nor the draw has an aperture, and a warning is
  // left instead.
  layer = render_gerber("%FSLAX46Y46*%%MOMM*%D99*X0Y0D03*X1Y1D01*", "L");
  EXPECT_EQ(count(layer.svg, "<path"), 0u);
  EXPECT_FALSE(layer.warnings.empty());
  // Both X values are far too large to draw, so neither flash may reach the output.
  layer = render_gerber(mm_layer("X99999999999999999999Y0D03*X1000000000000Y0D03*"), "L");
  EXPECT_EQ(count(layer.svg, "<path"), 0u);
}

TEST(RenderGerber, DamagedInputNeverStopsIt) {
  // Each input is broken in a different way: truncated commands, malformed apertures and macros,
  // huge repeat counts, empty contours, missing numbers and doubled polarity.
  for (const char* bytes : {"", "%", "%%%%", "*****", "%FS*%", "%ADD*%", "%ADD10*%", "%ADD10P,1X99*%D10*D03*",
                            "%AMX*4,1,99999999*%%ADD10X*%D10*D03*", "%AMX*$0=1*$99999999=2*%%ADD10X,1*%",
                            "%SRX999999Y999999I1J1*%D03*%SR*%", "G36*D01*D01*D02*G37*", "X-Y+D01*",
                            "G03G75X1Y1I0J0D01*", "%AMX*7,0,0,1,2,3,0*%%ADD10X*%D10*D03*", "%LPC*%%LPC*%",
                            "%AMX*99999999999999999999,1,1,0,0*5,99999999999999999999,99999999999999999999,0,0,1,0*%"
                            "%ADD10X*%D10*D03*"}) {
    RenderedLayer layer = render_gerber(bytes, "L");
    // Whatever the input, even empty, the result opens with the group tag and ends with its close.
    EXPECT_EQ(layer.svg.rfind("<g id=\"L\"", 0), 0u) << bytes;
    EXPECT_TRUE(layer.svg.ends_with("</g>")) << bytes;
  }
}

}  // namespace
}  // namespace kestrow::preview
