#pragma once
// One design of a panel of several, as its own run leaves it: its files loaded and analysed as a board of
// its own (its own turn), before the designs are brought onto one grid and laid out together.

#include <memory>
#include <string>
#include <vector>

#include "driver/panel_setup.h"
#include "driver/placement_files.h"
#include "jobfile/jobfile.h"
#include "layers/layer_store.h"
#include "panel/panel_layout.h"
#include "panel/settings.h"

namespace kestrow {

struct DesignRun {
  std::string name;  // for messages
  int copies = 1;
  LayerStore layers;
  PanelSettings settings;  // its own: its turn, one board with the panel's rails
  PanelLayout layout;      // the board measured by the analysis
  LayerCounts counts{};
  std::vector<PlacementInput> placements;
  std::vector<std::string> input_paths;  // every input named for it, archives included
  PanelJob job;                          // its job file's document, when it has one
};

}  // namespace kestrow
