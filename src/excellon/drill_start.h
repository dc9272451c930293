#pragma once
// A drill file the panel makes itself, for holes the board set has no file for.

#include <string_view>

#include "layers/layer_store.h"
#include "layers/units.h"

namespace kestrow {

/// Fills `drill` (empty) with the header of a drill file in decimal coordinates: "M48", the file function
/// attribute, "FMAT,2", the unit statement ("METRIC" or "INCH" for Unit::MM or Unit::Inch) and the header end
/// "%". Tools are added to it as to any loaded file; its body is empty, the panel writes what it drills.
void drill_start_file(LayerFile& drill, Unit unit, std::string_view file_function);

}  // namespace kestrow
