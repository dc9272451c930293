#pragma once
// The checks that several designs pass together before their panel is built: the same copper layer count,
// a layout within the largest panel, one grid every layer converts to exactly.

#include <functional>
#include <string>
#include <vector>

#include "driver/design_list.h"
#include "driver/design_run.h"
#include "driver/panel_setup.h"
#include "layers/layer_store.h"
#include "geometry/point.h"
#include "layers/units.h"
#include "panel/design_layout.h"
#include "panel/settings.h"

namespace kestrow {

/// What the checks need of one analysed design.
struct DesignSummary {
  std::string name;
  int copper_layers = 0;
  PointMM board_size;  // the turned board's envelope
  int copies = 1;
  std::vector<Grid> grids;  // of its Gerber layers
};

/// The summary of an analysed design's files: its copper layer count and the grids of its Gerber layers,
/// with its board's size; the name and copies are the caller's.
void summarise_design(const LayerStore& layers, const LayerCounts& counts, PointMM board_size, DesignSummary& summary);

/// Loads and analyses one design's files with the settings given (its own turn) into `design`; false when
/// the run ends (reported).
using DesignAnalyser =
    std::function<bool(const std::vector<std::string>& files, const PanelSettings& settings, DesignRun& design)>;

/// The run of several designs: each is analysed as a board of its own, then they are checked together,
/// laid out and written as one panel. Returns the exit code.
int run_designs(const std::vector<Design>& designs, const PanelSettings& settings, const DesignAnalyser& analyse);

/// False after an error for each check that fails: "-grid" or "-tab" given (they name one board's grid
/// and edges), V-cuts or an eC stencil frame asked for, designs of different copper layer counts (naming two
/// of them), a layout that does not fit "-fit" or lacks rails, inputs that no one grid takes exactly.
bool check_designs_together(const std::vector<DesignSummary>& designs, const PanelSettings& settings);

}  // namespace kestrow
