#pragma once
// One input file named on the command line (or a member of an archive named there): read once, told what
// it is from its bytes, and loaded as that.

#include <string>
#include <string_view>
#include <vector>

#include "driver/layer_table.h"
#include "driver/placement_files.h"
#include "jobfile/jobfile.h"
#include "layers/layer_store.h"
#include "panel/settings.h"

namespace kestrow {

/// Where the load pass puts what it finds: the run's own records, which it fills in the order met.
struct InputTargets {
  LayerStore& layers;
  PanelJob& job;
  std::vector<std::string>& job_paths;      // the job files among the inputs, as given
  std::vector<PlacementInput>& placements;  // placement files, not layers
  std::vector<InputRow>& inputs;            // the layer table's rows: here those of inputs that are no layer
  std::vector<std::string>& input_paths;    // every input named on the command line, archives included
  std::vector<std::string>& archives;       // the zip archives among them
};

/// Whether the `-layer` option `layer` names the file `name`: its whole name or its base name, in any
/// letter case.
bool names_file(const LayerOverride& layer, std::string_view name);

/// The `-layer` option that names the file `name`, or nullptr.
const LayerOverride* override_for(const PanelSettings& settings, std::string_view name);

/// Loads the input `arg`: an archive's members, a job file and the files it lists, a placement file, a
/// drill or Gerber layer, or a file that is no layer, left out with a warning. The file is opened once, and
/// every test of what it is and its loader read through that opening: the tests its start, the loader the
/// rest. False when it could not be loaded (reported).
bool load_input(const std::string& arg, const PanelSettings& settings, const InputTargets& into);

}  // namespace kestrow
