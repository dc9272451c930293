#include "gerber/hole_flashes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "layers/report.h"

namespace kestrow {
namespace {

LayerFile drill_layer(const std::vector<std::string_view>& header) {
  LayerFile layer;
  layer.name = "board-NPTH-drl.gbr";
  layer.file_function = "NonPlated,1,2,NPTH,Drill";
  for (std::string_view statement : header) append_line(layer, statement);
  layer.header_count = layer.lines.size();
  return layer;
}

std::string flashes(const LayerFile& layer, const PanelLayout& layout) {
  std::string sink;
  {
    OutputFile out(&sink);
    write_hole_flashes(out, layer, layout);
    out.flush();
  }
  return sink;
}

// Holes on both sides of the origin, in the layer's unit, halves rounded away from zero on both sides; a
// size the layer has no aperture for is named and its holes left out.
TEST(HoleFlashes, ToolingHolesInTheLayersUnitAndTheMissingSizeReported) {
  PanelLayout layout;
  PanelHole hole;
  hole.diameter = 3.0;
  hole.at.anchor = {-4.5, -4.5};
  layout.tooling_holes.push_back(hole);
  hole.at.anchor = {25.5, 0.0};
  hole.at.offset = {0.0, 12.5};
  layout.tooling_holes.push_back(hole);

  const LayerFile metric = drill_layer({"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.500000*%", "%ADD11C,3.000000*%"});
  EXPECT_EQ(flashes(metric, layout), "D11*\r\nX-4500000Y-4500000D03*\r\nX25500000Y12500000D03*\r\n");
  const LayerFile inch = drill_layer({"%FSLAX25Y25*%", "%MOIN*%", "%ADD10C,0.1181*%"});
  EXPECT_EQ(flashes(inch, layout), "D10*\r\nX-17717Y-17717D03*\r\nX100394Y49213D03*\r\n");

  std::string messages;
  {
    ReportCapture capture(messages);
    const LayerFile without = drill_layer({"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.500000*%"});
    EXPECT_EQ(flashes(without, layout), "");
  }
  EXPECT_EQ(messages, "ERROR: No aperture of 3.00 mm for the panel's holes in file 'board-NPTH-drl.gbr'.\n");
}

// Mouse-bite rows: every copy's rows after one selection, then the rail rows, each hole one step further
// along its row and the whole row moved by its shift.
TEST(HoleFlashes, MouseBiteRowsOfEveryCopyAndOfTheRails) {
  PanelLayout layout;
  layout.mouse_bites.diameter = 0.5;
  layout.mouse_bites.at_tabs = true;
  layout.mouse_bites.at_rails = true;
  HoleRow row;
  row.first.anchor = {23.5, 0.125};
  row.axis = 'x';
  row.step = 0.75;
  row.count = 3;
  BoardCopy first;
  first.tab_bites = {row};
  BoardCopy second = first;
  second.tab_bites[0].first.offset = {52.0, 0.0};
  layout.copies = {first, second};
  row.first.anchor = {-6.375, 0.125};
  row.count = 2;
  row.shift = {0.0, 61.75};
  layout.mouse_bites.rail_rows = {row};
  const LayerFile metric = drill_layer({"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.500000*%"});
  EXPECT_EQ(flashes(metric, layout),
            "D10*\r\nX23500000Y125000D03*\r\nX24250000Y125000D03*\r\nX25000000Y125000D03*\r\n"
            "X75500000Y125000D03*\r\nX76250000Y125000D03*\r\nX77000000Y125000D03*\r\n"
            "D10*\r\nX-6375000Y61875000D03*\r\nX-5625000Y61875000D03*\r\n");

  std::string messages;
  {
    ReportCapture capture(messages);
    layout.tabs.push_back(LayoutTab{});
    layout.tabs[0].span = 0.4;
    layout.mouse_bites.tab_too_narrow = true;
    EXPECT_EQ(flashes(metric, layout), "D10*\r\nX-6375000Y61875000D03*\r\nX-5625000Y61875000D03*\r\n");
  }
  EXPECT_EQ(messages, "ERROR: Tab width (0.40 mm) too small.\n");
}

}  // namespace
}  // namespace kestrow
