// Board outlines from arbitrary bytes: snapping, merging, cutting tab gaps into every board of a grid with
// rails, copying the cells and drawing the frame must never crash or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "panel/board_edge_flags.h"
#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "gerber/outline_reader.h"
#include "gerber/profile.h"
#include "gerber/profile_frame.h"
#include "gerber/tabbed_outline.h"
#include "layers/report.h"
#include "layers/units.h"
#include "panel/tab_settling.h"

using namespace kestrow;

namespace {

/// One tab per axis through the middle of the envelope, set up as the analysis pass does it: as offsets
/// from the board's left and bottom edges.
TabTable centre_tabs(const Rect& e, Unit unit, int decimals) {
  TabTable tabs{};
  const double mid_x = file_coord_to_mm((static_cast<long>(e.xmax) - e.xmin) / 2, unit, decimals);
  const double mid_y = file_coord_to_mm((static_cast<long>(e.ymax) - e.ymin) / 2, unit, decimals);
  for (auto [axis, position] : {std::pair{'x', mid_x}, std::pair{'y', mid_y}}) {
    int i = add_tab(tabs, axis, position);
    tabs[static_cast<size_t>(i)].span = 4.0;
    tabs[static_cast<size_t>(i)].radius = 1.0;
  }
  sort_tabs(tabs);
  return tabs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  ReportCapture capture(messages);
  LayerStore store;
  LayerFile* profile = store.create("fuzz.gm1", FileType::Gerber);
  if (read_gerber_statements(*profile, std::string(reinterpret_cast<const char*>(data), size)) &&
      gerber_decimals(*profile) != 0) {
    snap_profile(*profile, 0.001);
    merge_profile_segments(*profile);
    const Outline whole = read_outline(*profile);
    const Rect& envelope = whole.envelope;
    if (whole.traced) {
      const Unit unit = gerber_unit(*profile);
      const int decimals = gerber_decimals(*profile);
      PanelLayout layout;
      layout.columns = layout.rows = 2;
      layout.spacing_x = layout.spacing_y = 2.0;
      const Grid grid{unit, decimals};
      TabSurroundings around;
      around.spacing_x = around.spacing_y = 2.0;
      around.board_origin = {file_coord_to_mm(envelope.xmin, unit, decimals),
                             file_coord_to_mm(envelope.ymin, unit, decimals)};
      layout.tabs = settle_tabs(whole, grid, centre_tabs(envelope, unit, decimals), around).tabs;
      const double pitch_x = file_coord_to_mm(static_cast<long>(envelope.xmax) - envelope.xmin, unit, decimals) + 2;
      const double pitch_y = file_coord_to_mm(static_cast<long>(envelope.ymax) - envelope.ymin, unit, decimals) + 2;
      std::string bytes;
      OutputFile out(&bytes);
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
          LayerFile outline =
              build_tabbed_outline(*profile, whole, grid, layout.tabs, board_edge_flags(column, row, 2, 2, 5.0, 5.0));
          write_layer_copy(out, outline, column * pitch_x, row * pitch_y);
        }
      }
      for (auto [rail_x, rail_y] : {std::pair{5.0, 5.0}, std::pair{0.0, 5.0}, std::pair{5.0, 0.0}}) {
        layout.rail_x = rail_x;
        layout.rail_y = rail_y;
        write_profile_frame(out, *profile, whole, layout);
      }
      out.close();
    }
  }
  return 0;
}
