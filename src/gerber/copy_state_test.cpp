/*
 * Checks copy state tracking on small layers built from Gerber text. body_start_state is tested
 * against a header with an old-style aperture selection, mode changes and a coordinate move.
 * plan_copy_prelude is tested against the state a whole body leaves, which is what a copy placed
 * right after another copy of the same body would meet.
 */
#include "gerber/copy_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

LayerFile layer_of(const std::string& text) {
  LayerFile layer;
  layer.name = "l.gtl";
  read_gerber_statements(layer, text);
  return layer;
}

// The state a whole body leaves, followed from its start.
CopyState end_state(const LayerFile& layer) {
  CopyState state = body_start_state(layer);
  // M02 is followed too; it is not a coordinate statement and leaves the state unchanged.
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) track_statement(state, layer.lines[i].text);
  return state;
}

TEST(CopyState, HeaderStateIncludesOldStyleSelectionsMovesAndModes) {
  LayerFile layer = layer_of(
      "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,1*%\nG75*\n%LPC*%\nG54D11*\nG03*\n"
      "G01X10Y20D02*\nX30D01*\nM02*\n");
  CopyState s = body_start_state(layer);
  EXPECT_EQ(s.drawing.aperture, 11);
  // The G01 of the header's last statement comes after G03, so the mode is linear again.
  EXPECT_EQ(s.drawing.interpolation, Interpolation::Linear);
  EXPECT_EQ(s.quadrant, 75);
  EXPECT_EQ(s.polarity, 'C');
  // The move "G01X10Y20D02*" leaves the modal operation at 2 and the point at (10, 20).
  EXPECT_EQ(s.operation, 2);
  EXPECT_EQ(s.drawing.point.x, 10);
  EXPECT_EQ(s.drawing.point.y, 20);
}

TEST(CopyState, PreludeSaysAgainOnlyWhatTheBodyUsesBeforeSettingIt) {
  struct Case {
    const char* name;
    std::string header_state;  // statements at the end of the header
    std::string body;
    std::vector<std::string> prelude;
    std::string first;  // the rewritten first coordinate statement, "" when unchanged
  };
  // Each expected prelude follows the fixed order of polarity, quadrant, interpolation and
  // aperture, then the move to the body's start point.
  const Case cases[] = {
      {"all relied on",
       "G75*\n%LPD*%\nG54D11*\nG01X10Y20D02*\n",
       "X30D01*\nY40*\nD12*\nG03*\nX50Y40I0J5D01*\n%LPC*%\nG74*\nX1Y1D03*\n",
       {"%LPD*%", "G75*", "G01*", "D11*", "X10Y20D02*"},
       "X30Y20D01*"},
      {"sets all itself", "G01*\n", "D10*\nX1Y2D02*\nG01*\nX5Y2D01*\nG03*\nX6Y3I1J0D01*\nD11*\n", {}, ""},
      {"modal draw after the move", "G54D11*\nG01X0Y0D01*\n", "X5Y0*\nX5Y5*\nX9Y9D02*\n", {"X0Y0D02*"}, "X5Y0D01*"},
      {"flash needs no move", "", "D10*\nX1Y2D03*\nX7Y7D02*\n", {}, ""},
      {"clear polarity set again", "", "D10*\n%LPD*%\nX1Y2D03*\n%LPC*%\n", {}, ""},
  };
  for (const Case& c : cases) {
    LayerFile layer = layer_of("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1*%\n%ADD11C,2*%\n%ADD12C,3*%\n" + c.header_state +
                               c.body + "M02*\n");
    CopyState start = body_start_state(layer);
    // end_state stands for the output after a previous copy of the same body.
    CopyPrelude p = plan_copy_prelude(layer, start, end_state(layer));
    EXPECT_EQ(p.statements, c.prelude) << c.name;
    EXPECT_EQ(p.first_rewritten, c.first) << c.name;
    // After the header itself nothing needs saying.
    CopyPrelude none = plan_copy_prelude(layer, start, start);
    EXPECT_TRUE(none.statements.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kestrow
