// Drill files from arbitrary bytes: reading, normalising, adding tools and writing panel copies must never
// crash or read out of bounds, whatever the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "excellon/drill_format_guess.h"
#include "excellon/drill_tools.h"
#include "excellon/drill_writer.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_load.h"
#include "layers/report.h"

using namespace kestrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  ReportCapture capture(messages);
  LayerStore store;
  LayerFile* drill = store.create("fuzz.drl", FileType::Drill);
  drill->source.assign(reinterpret_cast<const char*>(data), size);
  excellon_read_lines(*drill);
  // Half the inputs are normalised against a board, so that undeclared formats are decided from it.
  static DrillBoard board = [] {
    DrillBoard b;
    b.known = true;
    b.xmax = 50.0;
    b.ymax = 30.0;
    b.pads = {{2.54, 2.54}, {10.16, 5.08}, {25.4, 12.7}};
    sort_pads(b);
    return b;
  }();
  if (excellon_normalise(*drill, size % 2 ? &board : nullptr)) {
    if (drill_tool_find(*drill, 0.5, 0.02) == 0) drill_tool_add(*drill, 0.5);
    if (drill_tool_find(*drill, 3.0, 0.02) == 0) drill_tool_add(*drill, 3.0);
    // The worked panel: two columns of a 50 x 30 board in one row, spacing 2, rails of 5, an eC frame.
    PanelSettings settings;
    settings.columns = 2;
    settings.frame = {FrameKind::EC, Edge::Bottom, 80.0};
    PanelLayout layout;
    layout.board_size = {50.0, 30.0};
    layout.pitch = {52.0, 32.0};
    layout.panel_size = {116.0, 44.0};
    lay_out_panel(settings, layout);
    layout.tabs.resize(1);
    layout.tabs[0].position = 25.0;
    layout.tabs[0].span = 4.0;
    layout.tabs[0].upper_offset = 30.0;
    place_mouse_bites(layout, settings);
    // One writer for all runs: its large buffer would otherwise dominate the time of every run.
    static std::string bytes;
    static OutputFile out(&bytes);
    bytes.clear();
    write_header(out, *drill);
    for (const BoardCopy& copy : layout.copies) {
      drill_write_board(out, *drill, copy);
      drill_write_tab_bites(out, *drill, layout, copy);
    }
    drill_write_holes(out, *drill, layout.tooling_holes);
    drill_write_holes(out, *drill, layout.registration_holes);
    drill_write_rail_bites(out, *drill, layout);
    drill_write_end(out);
    out.flush();
  }
  return 0;
}
