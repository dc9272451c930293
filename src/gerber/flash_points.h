#pragma once
// The centres of a layer's flashes: on a copper layer, its pads.

#include <string_view>
#include <vector>

#include "gerber/drawing_state.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Whether a coordinate statement ends with the flash operation D03 (or D3).
bool is_flash(std::string_view s);

/// The points of every D03 flash of the layer's body, in its file units, in file order.
std::vector<FilePoint> flash_points(const LayerFile& layer);

}  // namespace kestrow
