#include "gerber/gerber_turn.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// The statements of a layer read from `text` after the turn, one per line; "FAILED: <message>" when the
// turn is refused.
std::string turned_layer(const std::string& text, int degrees) {
  LayerFile layer;
  layer.name = "board.gtl";
  read_gerber_statements(layer, text);
  std::string messages;
  bool ok = false;
  {
    ReportCapture capture(messages);
    ok = turn_gerber_layer(layer, degrees);
  }
  if (!ok) return "FAILED: " + messages;
  std::string out;
  for (const LayerLine& line : layer.lines) {
    out += line.text;
    out += '\n';
  }
  return out;
}

const std::string kMetric = "%FSLAX46Y46*%\n%MOMM*%\n";

TEST(GerberTurn, TurnsCoordinatesAndArcOffsets) {
  struct Case {
    std::string body;
    int degrees;
    std::string expected;
  };
  const Case cases[] = {
      {"X1000Y2000D02*", 90, "X-2000Y1000D02*"},
      {"X1000Y2000D02*", 180, "X-1000Y-2000D02*"},
      {"X1000Y2000D02*", 270, "X2000Y-1000D02*"},
      {"X-1000Y0D03*", 90, "X0Y-1000D03*"},
      // A coordinate left out keeps the current point's: both are written once turned.
      {"X1000Y2000D02*\nY3000D01*", 90, "X-2000Y1000D02*\nX-3000Y1000D01*"},
      {"X1000Y2000D02*\nX500D01*", 270, "X2000Y-1000D02*\nX2000Y-500D01*"},
      // Arc offsets turn with the points (the direction stays), a missing one counts as zero.
      {"G75*\nG03X0Y1000I-1000J0D01*", 90, "G75*\nG03X-1000Y0I0J-1000D01*"},
      {"G75*\nG02X100Y0J-50D01*", 180, "G75*\nG02X-100Y0I0J50D01*"},
      // Single quadrant offsets carry no sign: they only trade places.
      {"G74*\nG02X100Y200I30J40D01*", 90, "G74*\nG02X-200Y100I40J30D01*"},
      {"G74*\nG02X100Y200I30J40D01*", 180, "G74*\nG02X-100Y-200I30J40D01*"},
      // Regions and selections keep their statements.
      {"G36*\nX0Y0D02*\nX10Y0D01*\nG37*\nG54D10*", 90, "G36*\nX0Y0D02*\nX0Y10D01*\nG37*\nG54D10*"},
  };
  for (const Case& c : cases) {
    std::string expected = kMetric + c.expected + "\n";
    EXPECT_EQ(turned_layer(kMetric + c.body, c.degrees), expected) << c.body << " by " << c.degrees;
  }
}

TEST(GerberTurn, TurnsStandardApertures) {
  struct Case {
    std::string statement;
    int degrees;
    std::string expected;
  };
  const Case cases[] = {
      {"%ADD10C,0.5*%", 90, "%ADD10C,0.5*%"},
      {"%ADD11R,1.5X0.6*%", 90, "%ADD11R,0.6X1.5*%"},
      {"%ADD11R,1.5X0.6X0.3*%", 270, "%ADD11R,0.6X1.5X0.3*%"},
      {"%ADD11R,1.5X0.6*%", 180, "%ADD11R,1.5X0.6*%"},
      {"%ADD12O,2X1*%", 90, "%ADD12O,1X2*%"},
      {"%ADD13P,2X6*%", 90, "%ADD13P,2X6X90*%"},
      {"%ADD13P,2X6X45X0.5*%", 270, "%ADD13P,2X6X315X0.5*%"},
      {"%ADD13P,2X5X300*%", 90, "%ADD13P,2X5X30*%"},
      {"%ADD14THERMAL80,1.5X0.8*%", 90, "%ADD14THERMAL80,1.5X0.8*%"},
  };
  for (const Case& c : cases) {
    std::string turned;
    ASSERT_TRUE(turn_aperture_statement(c.statement, c.degrees, turned)) << c.statement;
    EXPECT_EQ(turned, c.expected) << c.statement << " by " << c.degrees;
  }
}

TEST(GerberTurn, TurnsMacroPrimitivesKeepingExpressions) {
  struct Case {
    std::string statement;
    int degrees;
    std::string expected;
  };
  const Case cases[] = {
      // Circle: its centre turns; outline: its last parameter; vector and centre lines, polygon, moire,
      // thermal: their rotation; comments and variables stay.
      {"%AMC*1,1,0.5,1,2*%", 90, "%AMC*1,1,0.5,-2,1*%"},
      {"%AMC*1,1,$1,$2,0.5*%", 180, "%AMC*1,1,$1,-($2),-0.5*%"},
      {"%AMO*4,1,3,0,0,1,0,1,1,0,0,30*%", 90, "%AMO*4,1,3,0,0,1,0,1,1,0,0,120*%"},
      {"%AMV*20,1,0.2,0,0,1,0,0*21,1,$1,$2,0,0,$3*%", 270, "%AMV*20,1,0.2,0,0,1,0,270*21,1,$1,$2,0,0,($3)+270*%"},
      {"%AMP*0 comment*$4=$1x2*5,1,8,0,0,$4,22.5*7,0,0,1,0.8,0.1,45*%", 90,
       "%AMP*0 comment*$4=$1x2*5,1,8,0,0,$4,112.5*7,0,0,1,0.8,0.1,135*%"},
      {"%AMM*6,0,0,1,0.1,0.1,3,0.05,1.2,0*%", 180, "%AMM*6,0,0,1,0.1,0.1,3,0.05,1.2,180*%"},
  };
  for (const Case& c : cases) {
    std::string turned;
    ASSERT_TRUE(turn_macro_statement(c.statement, c.degrees, turned)) << c.statement;
    EXPECT_EQ(turned, c.expected) << c.statement << " by " << c.degrees;
  }
  std::string turned;
  EXPECT_FALSE(turn_macro_statement("%AMX*9,1,2*%", 90, turned)) << "an unknown primitive is refused";
}

TEST(GerberTurn, StepAndRepeatKeepsPositiveSteps) {
  // 3 across at 5 mm, 2 up at 4 mm: turned by 90 they are 2 across at 4 mm and 3 up at 5 mm, the contents moved
  // back by one step across so that the copies cover the turned places.
  EXPECT_EQ(turned_layer(kMetric + "%SRX3Y2I5.0J4.0*%\nX1000000Y0D03*\n%SR*%\nX1000000Y0D03*", 90),
            kMetric + "%SRX2Y3I4.0J5.0*%\nX-4000000Y1000000D03*\n%SR*%\nX0Y1000000D03*\n");
  EXPECT_EQ(turned_layer(kMetric + "%SRX3Y2I5.0J4.0*%\nX1000000Y0D03*\n%SR*%", 180),
            kMetric + "%SRX3Y2I5.0J4.0*%\nX-11000000Y-4000000D03*\n%SR*%\n");
  EXPECT_EQ(turned_layer(kMetric + "%SRX3Y2I5.0J4.0*%\nX1000000Y0D03*\n%SR*%", 270),
            kMetric + "%SRX2Y3I4.0J5.0*%\nX0Y-11000000D03*\n%SR*%\n");
}

TEST(GerberTurn, MirrorsSwapAxesAndImageTransformsAreRefused) {
  EXPECT_EQ(turned_layer(kMetric + "%LMX*%", 90), kMetric + "%LMY*%\n");
  EXPECT_EQ(turned_layer(kMetric + "%LMXY*%", 270), kMetric + "%LMXY*%\n");
  EXPECT_EQ(turned_layer(kMetric + "%LMX*%", 180), kMetric + "%LMX*%\n");
  EXPECT_EQ(turned_layer(kMetric + "%OFA0B0*%\n%IR0*%\n%SFA1B1*%", 90), kMetric + "%OFA0B0*%\n%IR0*%\n%SFA1B1*%\n");
  for (std::string refused : {"%OFA1.5B0*%", "%IR90*%", "%MIA1B0*%", "%SFA2B1*%", "%ASAYBX*%"}) {
    EXPECT_EQ(turned_layer(kMetric + refused, 90),
              "FAILED: ERROR: Statement '" + refused + "' cannot be turned, file 'board.gtl'.\n")
        << refused;
  }
  EXPECT_TRUE(turned_layer(kMetric + "X1Y2Z3D01*", 90).starts_with("FAILED")) << "an unknown word is refused";
}

TEST(GerberTurn, CommentsStayAndStepBeyondRangeIsRefused) {
  EXPECT_EQ(turned_layer(kMetric + "G04 X1Y2 comment*", 90), kMetric + "G04 X1Y2 comment*\n");
  EXPECT_TRUE(turned_layer(kMetric + "%SRX3Y1I2000.0J0*%\nX0Y-2000000000D03*", 180).starts_with("FAILED"));
}

// The turned layer replaces the loaded bytes. A layer that grows by far more than a turn usually adds (every
// statement gains the coordinate it left out, a long one kept from earlier) must still read back whole,
// statement by statement, once the new bytes have moved to larger room; the loaded bytes are gone by then.
TEST(GerberTurn, LayerThatGrowsReadsBackWhole) {
  std::string body = "X1234567890Y0D02*\n";
  std::string expected = "X0Y1234567890D02*\n";
  for (int i = 0; i < 20000; ++i) {
    const std::string y = std::to_string(i % 7);
    body += "Y" + y + "D01*\n";
    expected += "X" + (y == "0" ? y : "-" + y) + "Y1234567890D01*\n";
  }
  body += "G04 the end*";
  expected += "G04 the end*\n";
  EXPECT_EQ(turned_layer(kMetric + body, 90), kMetric + expected);
}

}  // namespace
}  // namespace kestrow
