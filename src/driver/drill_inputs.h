#pragma once
// Between loading and analysis: the panel must not lose the board's holes.

#include <string>
#include <vector>

#include "layers/layer_store.h"

namespace kestrow {

/// When no drill file was given or listed and a job file is among the inputs (`job_paths`), takes the
/// board's drill files from beside the job file. Then, when there is still no drill data at all, a warning
/// names the folder searched; and a board whose copper has pads on holes (through-hole pads, vias) but no
/// plated drill data among the inputs is refused with an error: a panel of it without holes is never
/// right. False when the run must end (reported).
bool settle_drill_inputs(LayerStore& store, const std::vector<std::string>& job_paths);

}  // namespace kestrow
