#pragma once
// The statements that the panel features write: points and arc groups in a layer's own integer format.

#include <cstdint>
#include <string_view>

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/units.h"

namespace kestrow {

/// "X<x>Y<y><operation>" and the line end; the operation is e.g. "D01*", "D02*" or "D03*".
void put_point(OutputFile& out, int64_t x, int64_t y, std::string_view operation);

/// An arc from the current point to (x, y) about the centre at offset (i, j): the direction ("G02*" or
/// "G03*"), "G75*", the arc statement, then "G01*" back to linear mode — on a line of its own, or right
/// after the arc statement on the same line when `linear_on_same_line` is set.
void put_arc(OutputFile& out, std::string_view direction, int64_t x, int64_t y, int64_t i, int64_t j,
             bool linear_on_same_line = false);

}  // namespace kestrow
