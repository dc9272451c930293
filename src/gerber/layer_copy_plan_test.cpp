#include "gerber/layer_copy_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

LayerFile layer_of(const std::string& text) {
  LayerFile layer;
  layer.name = "board.gtl";
  read_gerber_statements(layer, text);
  return layer;
}

std::string part_of(const CopyPlan& plan, PlanPart part, int32_t dx, int32_t dy) {
  std::string bytes;
  OutputFile out(&bytes);
  write_plan_part(out, plan, part, dx, dy);
  out.close();
  return bytes;
}

TEST(LayerCopyPlan, PartsAroundTheFirstCoordinateStatement) {
  struct Case {
    std::string body;
    std::string before, first, after;
  };
  const Case cases[] = {
      {"D10*\nX1Y2D02*\nG01X3Y4D01*\n%TO.N,GND*%\nG04 X9*\nY-5D01*\nM02*\nX7Y7D03*\n", "D10*\r\n", "X1001Y2002D02*\r\n",
       "G01X1003Y2004D01*\r\nG04 X9*\r\nY1995D01*\r\n"},
      // A coordinate statement behind a G code can be the first one.
      {"D10*\nG01X3Y4D01*\nX5D01*\n", "D10*\r\n", "G01X1003Y2004D01*\r\n", "X1005D01*\r\n"},
      // Without any coordinate statement, everything comes before it.
      {"D10*\nG04 only a comment*\n", "D10*\r\nG04 only a comment*\r\n", "", ""},
      // A program stop inside the body would end a reader's panel at this copy.
      {"D10*\nX1Y2D02*\nM00*\nX3Y4D01*\nM01*\nX5D01*\n", "D10*\r\n", "X1001Y2002D02*\r\n",
       "X1003Y2004D01*\r\nX1005D01*\r\n"},
  };
  for (const Case& c : cases) {
    LayerFile layer = layer_of("%FSLAX33Y33*%\n%MOMM*%\n" + c.body);
    CopyPlan plan = make_copy_plan(layer);
    EXPECT_EQ(part_of(plan, PlanPart::BeforeFirst, 1000, 2000), c.before) << c.body;
    EXPECT_EQ(part_of(plan, PlanPart::First, 1000, 2000), c.first) << c.body;
    EXPECT_EQ(part_of(plan, PlanPart::AfterFirst, 1000, 2000), c.after) << c.body;
  }
}

// A body of megabytes, so that the output buffer fills many times over, between its values pieces of text of
// every length around the block size, and one piece larger than what is written at once.
TEST(LayerCopyPlan, ABodyLargerThanTheBufferComesOutWhole) {
  std::string body = "D10*\n";
  std::string expected = "D10*\r\n";
  const int32_t dx = 123456789, dy = -7;
  for (int i = 0; i < 60000; ++i) {
    if (i == 30000) {
      const std::string huge = "G04 " + std::string(200000, 'c') + "*";
      body += huge + "\n";
      expected += huge + "\r\n";
    }
    const std::string comment = "G04 " + std::string(static_cast<size_t>(i % 40), 'a') + "*";
    const int64_t x = int64_t{i} * 30011, y = -int64_t{i} * 11;
    body += comment + "\nX" + std::to_string(x) + "Y" + std::to_string(y) + "D01*\n";
    expected += comment + "\r\nX" + std::to_string(x + dx) + "Y" + std::to_string(y + dy) + "D01*\r\n";
  }
  LayerFile layer = layer_of("%FSLAX46Y46*%\n%MOMM*%\n" + body);
  CopyPlan plan = make_copy_plan(layer);
  ASSERT_TRUE(plan_fits(plan, dx, dy));
  const std::string written = part_of(plan, PlanPart::BeforeFirst, dx, dy) + part_of(plan, PlanPart::First, dx, dy) +
                              part_of(plan, PlanPart::AfterFirst, dx, dy);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

// Values are read exactly as far as they can matter and never wrap: any number of digits ends far outside
// the 32-bit range, with the sign it has.
TEST(LayerCopyPlan, ReadsAxisValuesWithoutWrapping) {
  struct Case {
    std::string text;
    int64_t least, most;  // the value read lies in [least, most]
  };
  const int64_t far = int64_t{1} << 40;
  const Case cases[] = {
      {"X-2147483648D01*", -2147483648LL, -2147483648LL},
      {"X+999999999999D01*", 999999999999LL, 999999999999LL},    // twelve digits
      {"X1000000000000D01*", 1000000000000LL, 1000000000000LL},  // thirteen, still below the cap
      {"X-" + std::string(40, '9') + "D01*", -INT64_MAX, -far},
      {"X" + std::string(40, '7') + "D01*", far, INT64_MAX},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    size_t end = read_axis_value(c.text, 1, value);
    EXPECT_EQ(end, c.text.size() - 4) << c.text;
    EXPECT_GE(value, c.least) << c.text;
    EXPECT_LE(value, c.most) << c.text;
  }
}

TEST(LayerCopyPlan, FollowsTheStateTheBodyLeaves) {
  LayerFile layer = layer_of("%FSLAX33Y33*%\n%MOMM*%\nD10*\nG75*\nX1Y2D02*\nG03X3Y4I1J0D01*\n%LPC*%\nD11*\nY9*\n");
  CopyPlan plan = make_copy_plan(layer);
  EXPECT_EQ(plan.end.drawing.point.x, 3);
  EXPECT_EQ(plan.end.drawing.point.y, 9);
  EXPECT_EQ(plan.end.drawing.aperture, 11);
  EXPECT_EQ(plan.end.drawing.interpolation, Interpolation::CounterClockwise);
  EXPECT_EQ(plan.end.operation, 1);
  EXPECT_EQ(plan.end.quadrant, 75);
  EXPECT_EQ(plan.end.polarity, 'C');
}

TEST(LayerCopyPlan, FitsWhileEveryShiftedValueIsA32BitValue) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  LayerFile layer = layer_of("%FSLAX33Y33*%\n%MOMM*%\nD10*\nX-100Y50D02*\nX100Y-50D01*\n");
  CopyPlan plan = make_copy_plan(layer);
  EXPECT_TRUE(plan_fits(plan, kMax - 100, kMax - 50));
  EXPECT_FALSE(plan_fits(plan, kMax - 99, 0));
  EXPECT_FALSE(plan_fits(plan, 0, kMax - 49));
  EXPECT_TRUE(plan_fits(plan, kMin + 100, kMin + 50));
  EXPECT_FALSE(plan_fits(plan, kMin + 99, 0));
  EXPECT_FALSE(plan_fits(plan, 0, kMin + 49));
}

}  // namespace
}  // namespace kestrow
