#include "gerber/outline_joins.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

LayerFile profile_of(const std::string& text) {
  LayerFile layer;
  layer.name = "board.gm1";
  read_gerber_statements(layer, text);
  return layer;
}

std::string body_of(const LayerFile& layer) {
  std::string body;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) body += std::string(layer.lines[i].text) + "\n";
  return body;
}

TEST(OutlineJoins, TheDrawingsToleranceIsAQuarterOfItsThinnestDrawnLine) {
  struct Case {
    const char* name;
    std::string text;
    double expected;
  };
  const Case cases[] = {
      {"one circle", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\nX100Y0D01*\n", 0.025},
      {"thinnest of those that draw; a flash and an unused one do not count",
       "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,0.08X0.5*%\n%ADD12C,0.01*%\nD11*\nX0Y0D03*\nD10*\n"
       "X0Y0D02*\nX100Y0D01*\n",
       0.05},
      {"inch", "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.004*%\nD10*\nX0Y0D02*\nX100Y0D01*\n", 0.0254},
      {"a macro aperture's width is unknown", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10M1*%\nD10*\nX0Y0D02*\nX100Y0D01*\n", 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(drawing_tolerance(profile_of(c.text)), c.expected, 1e-9) << c.name;
}

TEST(OutlineJoins, EndsThatNearlyMeetShareOneEndWithoutChaining) {
  // Strokes drawn one by one, each starting 0.2 um beside where the last one ended; then a run of 4 um
  // steps, which a 10 um tolerance must coarsen, not pull into one point; and an end 20 um off stays.
  const std::string text =
      "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
      "X0Y0D02*\nX1000000Y0D01*\n"
      "X1000200Y200D02*\nX1000000Y1000000D01*\n"
      "X999800Y1000000D02*\nX0Y1000000D01*\n"
      "X4000Y1000000D01*\nX8000Y1000000D01*\nX12000Y1000000D01*\n"
      "X20000Y0D02*\n";
  LayerFile layer = profile_of(text);
  EXPECT_EQ(join_outline_ends(layer, 0.01), 4u);
  EXPECT_EQ(body_of(layer),
            "D10*\nX0Y0D02*\nX1000000Y0D01*\n"
            "X1000000Y0D02*\nX1000000Y1000000D01*\n"
            "X1000000Y1000000D02*\nX0Y1000000D01*\n"
            "X0Y1000000D01*\nX0Y1000000D01*\nX12000Y1000000D01*\n"
            "X20000Y0D02*\n");
  // Below one file unit nothing is done.
  LayerFile coarse = profile_of("%FSLAX23Y23*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\nX1Y0D01*\n");
  EXPECT_EQ(join_outline_ends(coarse, 0.0001), 0u);
}

}  // namespace
}  // namespace kestrow
