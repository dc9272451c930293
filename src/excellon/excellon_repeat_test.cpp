#include "excellon/excellon_repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excellon/excellon_test_files.h"
#include "layers/report.h"

namespace kestrow {
namespace {

std::vector<std::string> body(const LayerFile& file) {
  std::vector<std::string> out;
  for (size_t i = file.header_count; i < file.lines.size(); ++i) out.emplace_back(file.lines[i].text);
  return out;
}

TEST(RepeatCodes, BecomeTheHitsTheyStandFor) {
  struct Case {
    std::vector<std::string_view> lines;  // after a header of "M48", "%"
    int decimals;
    std::vector<std::string> expanded;
  } cases[] = {
      // From the last hit, each step further; other statements stay as they are.
      {{"T1", "X1.0Y2.0", "R02X-0.3", "M30"}, 3, {"T1", "X1.0Y2.0", "X0.700Y2.000", "X0.400Y2.000", "M30"}},
      {{"X1.0", "Y2.0", "R1X+0.5Y0.25"}, 4, {"X1.0", "Y2.0", "X1.5000Y2.2500"}},
      // Without a hit before, the tool stands at the origin; a slot's end is where it stands afterwards.
      {{"R2Y1.5"}, 3, {"X0.000Y1.500", "X0.000Y3.000"}},
      {{"X1.0Y1.0G85X3.0Y1.0", "R1X1.0"}, 3, {"X1.0Y1.0G85X3.0Y1.0", "X4.000Y1.000"}},
      // The words' own decimals count when they have more; steps do not drift: the tenth is 10 steps exactly.
      {{"X0.12345Y0", "R10X0.1"},
       3,
       {"X0.12345Y0", "X0.22345Y0.00000", "X0.32345Y0.00000", "X0.42345Y0.00000", "X0.52345Y0.00000",
        "X0.62345Y0.00000", "X0.72345Y0.00000", "X0.82345Y0.00000", "X0.92345Y0.00000", "X1.02345Y0.00000",
        "X1.12345Y0.00000"}},
      {{"X1.0Y1.0", "M30"}, 3, {"X1.0Y1.0", "M30"}},  // nothing to expand
  };
  LayerStore store;
  for (const Case& c : cases) {
    LayerFile& drill = make_drill(store, {"M48", "%"}, 2);
    for (std::string_view line : c.lines) append_line(drill, line);
    ASSERT_TRUE(expand_repeat_codes(drill, c.decimals)) << c.lines[0];
    EXPECT_EQ(body(drill), c.expanded) << c.lines[0];
    EXPECT_EQ(drill.header_count, 2u);
  }
}

TEST(RepeatCodes, UnreadableOrOversizedCodesEndTheRun) {
  std::string many;
  for (int i = 0; i < 11; ++i) many += "R9999X1\n";
  for (std::string_view code : {"R0X1.0", "R10000X1.0", "R2", "R2X1.0Q", "R2Xnan", "R2X1e999"}) {
    LayerStore store;
    std::string messages;
    ReportCapture capture(messages);
    LayerFile& drill = make_drill(store, {"M48", "%", "X1.0Y1.0", code}, 2);
    EXPECT_FALSE(expand_repeat_codes(drill, 3)) << code;
    EXPECT_EQ(messages, "ERROR: Drill repeat code '" + std::string(code) + "' cannot be read, file 'board.drl'.\n");
  }
  // Together the codes may stand for kMaxRepeatHits hits at most.
  LayerStore store;
  std::string messages;
  ReportCapture capture(messages);
  LayerFile& drill = make_drill(store, {"M48", "%", "X1.0Y1.0"}, 2);
  for (int i = 0; i < 11; ++i) append_line(drill, "R9999X0.001");
  EXPECT_FALSE(expand_repeat_codes(drill, 3));
  EXPECT_NE(messages.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace kestrow
