#include "gerber/outline_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

const char* const kHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11C,0.2*%\n";

// A profile layer read from a header and body text.
struct Profile {
  LayerFile layer;
  explicit Profile(const std::string& body, const std::string& header = kHeader) {
    layer.name = "board.gm1";
    read_gerber_statements(layer, header + body);
  }
};

TEST(OutlineReader, TracesDrawsAndArcExtremes) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    Rect expected;
  };
  const Case cases[] = {
      {"rectangle with a far move",
       "D10*\nX10Y20D02*\nX110Y20D01*\nX110Y100D01*\nX10Y100D01*\nX10Y20D01*\nX500Y500D02*\n",
       true,
       {10, 20, 110, 100}},
      {"negative coordinates",
       "D10*\nX-50Y-30D02*\nX50Y-30D01*\nX50Y30D01*\nX-50Y30D01*\nX-50Y-30D01*\n",
       true,
       {-50, -30, 50, 30}},
      // A circle of radius 100 around (0, 0) as four quarter arcs, clockwise and counter-clockwise.
      {"quarter arcs ccw",
       "D10*\nX100Y0D02*\nG75*\nG03X0Y100I-100J0D01*\nX-100Y0I0J-100D01*\nX0Y-100I100J0D01*\n"
       "X100Y0I0J100D01*\n",
       true,
       {-100, -100, 100, 100}},
      {"quarter arcs cw",
       "D10*\nX0Y100D02*\nG02X100Y0I0J-100D01*\nX0Y-100I-100J0D01*\nX-100Y0I0J100D01*\n"
       "X0Y100I100J0D01*\n",
       true,
       {-100, -100, 100, 100}},
      // Rounded corners: the arcs' ends already are the extremes except where an arc crosses an axis.
      {"half circle bulge",
       "D10*\nX0Y0D02*\nX100Y0D01*\nX100Y100D01*\nX0Y100D01*\nG03X0Y0I0J-50D01*\n",
       true,
       {-50, 0, 100, 100}},
      {"nearly full turn",
       "D10*\nX0Y0D02*\nX10Y0D01*\nX10Y10D01*\nG02X10Y11I-10J0D01*\nG01X0Y0D01*\n",
       true,
       {-10, 0, 10, 20}},
      // A round board: its envelope is its extent, whatever the number of draws.
      {"single full circle", "D10*\nX100Y0D02*\nG03X100Y0I-100J0D01*\n", true, {-100, -100, 100, 100}},
      {"full circle in single-quadrant mode is a point", "D10*\nX100Y0D02*\nG74*\nG03X100Y0I-100J0D01*\n", false, {}},
      {"three draws", "D10*\nX0Y0D02*\nX1Y0D01*\nX1Y1D01*\nX0Y0D01*\n", true, {0, 0, 1, 1}},
      {"no area", "D10*\nX0Y0D02*\nX5Y0D01*\nX9Y0D01*\nX0Y0D01*\nX3Y0D01*\n", false, {}},
      // Open strokes (a title, a mark) beside a closed outline do not widen it; without a closed outline
      // everything counts.
      {"title beside the outline",
       "D10*\nX0Y0D02*\nX100Y0D01*\nX100Y80D01*\nX0Y80D01*\nX0Y0D01*\n"
       "X0Y90D02*\nX0Y120D01*\nX20Y120D01*\nX30Y-40D02*\nX40Y-40D01*\nX10Y10D02*\nX20Y20D01*\n",
       true,
       {0, 0, 100, 80}},
      {"only open strokes", "D10*\nX0Y0D02*\nX100Y0D01*\nX100Y80D01*\nX0Y90D02*\nX0Y120D01*\n", true, {0, 0, 100, 120}},
      {"region", "D10*\nX0Y0D02*\nX1Y0D01*\nX1Y1D01*\nX0Y1D01*\nX0Y0D01*\nG36*\nX5Y5D02*\nG37*\n", false, {}},
  };
  for (const Case& c : cases) {
    Profile p(c.body);
    const Outline outline = read_outline(p.layer);
    const Rect& e = outline.envelope;
    EXPECT_EQ(outline.traced, c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(outline.outside_strokes, std::string(c.name) == "title beside the outline" ? 2u : 0u) << c.name;
    EXPECT_EQ((std::vector<int32_t>{e.xmin, e.ymin, e.xmax, e.ymax}),
              (std::vector<int32_t>{c.expected.xmin, c.expected.ymin, c.expected.xmax, c.expected.ymax}))
        << c.name;
  }
}

// The pieces a tab may be cut into, each with its statement: straight draws along the axes and the arcs of
// multi-quadrant mode (single-quadrant offsets carry no sign: such arcs are not cut).
TEST(OutlineReader, KeepsStraightEdgesAndMultiQuadrantArcsWithTheirStatements) {
  Profile p(
      "D10*\nX0Y0D02*\nX100Y0D01*\nX100Y100D01*\nG75*\nG03X0Y100I-50J0D01*\nG01*\nX0Y0D01*\n"
      "X50Y50D01*\nG74*\nG02X0Y0I50J50D01*\n");
  const Outline outline = read_outline(p.layer);
  ASSERT_TRUE(outline.traced);
  ASSERT_EQ(outline.segments.size(), 3u);  // the diagonal is no edge a tab is cut into
  EXPECT_EQ(p.layer.lines[outline.segments[0].statement].text, "X100Y0D01*");
  EXPECT_EQ((std::vector<int32_t>{outline.segments[2].x1, outline.segments[2].y1, outline.segments[2].x2,
                                  outline.segments[2].y2}),
            (std::vector<int32_t>{0, 0, 0, 100}));
  EXPECT_EQ(outline.segments[1].aperture, 10);
  ASSERT_EQ(outline.arcs.size(), 1u);
  EXPECT_EQ(p.layer.lines[outline.arcs[0].statement].text, "G03X0Y100I-50J0D01*");
  EXPECT_EQ(outline.arcs[0].arc.cx, 50);
  EXPECT_EQ(outline.arcs[0].arc.cy, 100);
  EXPECT_FALSE(outline.arcs[0].arc.clockwise);
  EXPECT_FALSE(outline.arcs[0].arc.full);
}

}  // namespace
}  // namespace kestrow
