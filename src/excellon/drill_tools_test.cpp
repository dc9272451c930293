#include "excellon/drill_tools.h"

#include <gtest/gtest.h>

#include "excellon/excellon_test_files.h"

namespace kestrow {
namespace {

struct DrillToolsTest : ::testing::Test {
  LayerStore store;
};

TEST_F(DrillToolsTest, FindsTheFirstToolWithinTheTolerance) {
  LayerFile& metric = make_drill(store, {"M48", "METRIC", "T5", "T1C0.480", "T2C0.500", "T3C0.520", "%", "T9C0.5"}, 7);
  struct Case {
    double diameter, tolerance;
    int tool;
  } cases[] = {
      {0.5, 0.02, 1},                                                    // 0.48 lies on the bound and comes first
      {0.46, 0.02, 1},                                                   // the lower bound of T1 is included too
      {0.54, 0.02, 3}, {0.541, 0.02, 0}, {0.5, 0.0, 2}, {0.0, 0.02, 0},  // "T5" has no diameter and never matches
  };
  for (const Case& c : cases) EXPECT_EQ(drill_tool_find(metric, c.diameter, c.tolerance), c.tool) << c.diameter;

  // Inch files compare in inches: 0.5 mm is 0.0197 inch, the tolerance about 0.00079 inch.
  LayerFile& inch = make_drill(store, {"M48", "INCH", "T1C0.0180", "T2C0.0204", "%"}, 5);
  EXPECT_EQ(drill_tool_find(inch, 0.5, 0.02), 2);
  EXPECT_EQ(drill_tool_find(inch, 0.45, 0.02), 1);  // 0.0177 inch
  EXPECT_EQ(drill_tool_find(inch, 0.40, 0.02), 0);
}

TEST_F(DrillToolsTest, AddsAfterTheLastToolWithTheNextNumber) {
  LayerFile& metric = make_drill(store, {"M48", "METRIC", "T1C0.300", "T2C0.800", "%", "T1", "X1.0Y1.0"}, 5);
  EXPECT_EQ(drill_tool_add(metric, 0.5), 3);
  EXPECT_EQ(metric.lines[4].text, "T3C0.5000");
  EXPECT_EQ(metric.header_count, 6u);
  EXPECT_EQ(drill_tool_find(metric, 0.5, 0.02), 3);

  // Numbers need not be dense or ordered; the new tool follows the last definition.
  LayerFile& inch = make_drill(store, {"M48", "INCH", "T1C0.01", "T7", "T3C0.05", "M95"}, 6);
  EXPECT_EQ(drill_tool_add(inch, 0.5), 8);
  EXPECT_EQ(inch.lines[5].text, "T8C0.0197");
  EXPECT_EQ(inch.lines[6].text, "M95");
  EXPECT_EQ(drill_tool_find(inch, 0.5, 0.02), 8);
}

TEST_F(DrillToolsTest, AddedToolStaysInsideTheHeader) {
  struct Case {
    std::initializer_list<std::string_view> lines;
    size_t header_count;
    size_t at;  // where the new definition lands
  } cases[] = {
      {{"M48", "METRIC", "%", "X1.0Y1.0"}, 3, 2},  // no tool: in front of the end of the header
      {{"M48", "METRIC", "T1C0.3"}, 3, 3},         // the last tool ends a header without end statement
      {{"M48"}, 1, 1},                             // a lone "M48": after it, not in front
      {{"M48", "METRIC", "X1.0Y1.0"}, 3, 3},       // no end statement: at the end of the header
      {{}, 0, 0},                                  // nothing at all
  };
  for (const Case& c : cases) {
    LayerFile& drill = make_drill(store, c.lines, c.header_count);
    int tool = drill_tool_add(drill, 3.0);
    EXPECT_EQ(drill.header_count, c.header_count + 1);
    EXPECT_EQ(drill.lines[c.at].text.substr(0, 2), "T" + std::to_string(tool));
    EXPECT_EQ(drill_tool_find(drill, 3.0, 0.02), tool);
  }
}

TEST_F(DrillToolsTest, HugeToolNumbersDoNotOverflow) {
  LayerFile& drill = make_drill(store, {"M48", "METRIC", "T99999999999999999999C0.3", "%"}, 4);
  EXPECT_EQ(drill_tool_add(drill, 1.0), 2147483647);
  EXPECT_EQ(drill.lines[3].text, "T2147483647C1.0000");
}

}  // namespace
}  // namespace kestrow
