#include "excellon/drill_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excellon/drill_tools.h"
#include "excellon/drill_writer.h"
#include "excellon/excellon_file.h"
#include "layers/units.h"

namespace kestrow {
namespace {

std::vector<std::string> texts(const LayerFile& file) {
  std::vector<std::string> out;
  for (const LayerLine& line : file.lines) out.emplace_back(line.text);
  return out;
}

// The file says its unit, takes the panel's tools in its header (before the header end, in its unit) and
// ends its body at once.
TEST(DrillStart, AHeaderThatTakesToolsInItsUnit) {
  struct Case {
    Unit unit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Unit::MM,
       {"M48", "; #@! TF.FileFunction,NonPlated,1,4,NPTH", "FMAT,2", "METRIC", "T1C0.5000", "T2C3.0000", "%"}},
      {Unit::Inch,
       {"M48", "; #@! TF.FileFunction,NonPlated,1,4,NPTH", "FMAT,2", "INCH", "T1C0.0197", "T2C0.1181", "%"}},
  };
  for (const Case& c : cases) {
    LayerFile drill;
    drill.name = "board-NPTH.drl";
    drill_start_file(drill, c.unit, "NonPlated,1,4,NPTH");
    EXPECT_EQ(excellon_unit(drill), c.unit);
    EXPECT_EQ(drill_tool_add(drill, 0.5), 1);
    EXPECT_EQ(drill_tool_add(drill, 3.0), 2);
    EXPECT_EQ(drill_tool_find(drill, 3.0, 0.001), 2);
    EXPECT_EQ(texts(drill), c.lines);
    EXPECT_EQ(drill.header_count, drill.lines.size());
  }
}

}  // namespace
}  // namespace kestrow
