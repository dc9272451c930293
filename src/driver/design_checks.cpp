#include "driver/design_checks.h"

#include "gerber/merge_convert.h"
#include "layers/report.h"

namespace kestrow {

bool check_designs_together(const std::vector<DesignSummary>& designs, const PanelSettings& settings) {
  bool fine = true;
  // Inner layers are matched by their place in the stack: a 2-layer and a 4-layer board have no common one.
  for (const DesignSummary& d : designs) {
    if (d.copper_layers == designs.front().copper_layers) continue;
    report(Error,
           "Designs '%s' (%d copper layers) and '%s' (%d copper layers) cannot share a panel: every design needs "
           "the same number of copper layers.",
           designs.front().name.c_str(), designs.front().copper_layers, d.name.c_str(), d.copper_layers);
    fine = false;
    break;
  }
  std::vector<DesignBoard> boards;
  std::vector<Grid> grids;
  for (const DesignSummary& d : designs) {
    boards.push_back({d.name, d.board_size, d.copies});
    grids.insert(grids.end(), d.grids.begin(), d.grids.end());
  }
  DesignLayoutSettings layout;
  layout.spacing_x = settings.spacing_x;
  layout.spacing_y = settings.spacing_y;
  layout.rail_x = settings.rail_x;
  layout.rail_y = settings.rail_y;
  layout.fit_width = settings.fit_width;
  layout.fit_height = settings.fit_height;
  std::string error;
  if (!lay_out_designs(boards, layout, error)) {
    report(Error, "%s", error.c_str());
    fine = false;
  }
  if (!finest_grid(grids, error)) {
    report(Error, "%s", error.c_str());
    fine = false;
  }
  return fine;
}

}  // namespace kestrow
