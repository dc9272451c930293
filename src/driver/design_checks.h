#pragma once
// The checks that several designs pass together before their panel is built: the same copper layer count,
// a layout within the largest panel, one grid every layer converts to exactly.

#include <string>
#include <vector>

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

/// False after an error for each check that fails: designs of different copper layer counts (naming two
/// of them), a layout that does not fit "-fit" or lacks rails, inputs that no one grid takes exactly.
bool check_designs_together(const std::vector<DesignSummary>& designs, const PanelSettings& settings);

}  // namespace kestrow
