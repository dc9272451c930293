#pragma once
// The output pass of a panel of several designs: one file per layer function, each design's copies in it
// one after the other, then what the panel adds; the placement files, the job file and the picture.

#include <vector>

#include "driver/design_panel.h"
#include "driver/design_run.h"

namespace kestrow {

/// Checks the outputs of `panel` against each other and every input, writes them all under temporary names
/// and puts them in place when every one is complete. Returns the exit code.
int write_design_panel(std::vector<DesignRun>& designs, DesignPanel& panel);

}  // namespace kestrow
