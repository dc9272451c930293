#pragma once
// A drill file the panel makes itself, for holes the board set has no file for.

#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// Fills `drill` (empty) with the header of a drill file in decimal coordinates: "M48", the file function
/// attribute, "FMAT,2", the unit statement ("METRIC" or "INCH" for UnitMM or UnitInch) and the header end
/// "%". Tools are added to it as to any loaded file; its body is empty, the panel writes what it drills.
void drill_start_file(LayerFile& drill, int unit, std::string_view file_function);

}  // namespace kestrow
