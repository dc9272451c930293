#pragma once
// The tool table of a normalised drill file: its tool definitions ("T<number>C<diameter>") in the header.

#include "layers/layer_store.h"

namespace kestrow {

/// The number of the first tool in the header whose diameter lies within `tolerance_mm` of `diameter_mm`
/// (both bounds included), or 0 when none does. Diameters are compared in the file's unit.
int drill_tool_find(const LayerFile& drill, double diameter_mm, double tolerance_mm);

/// Adds the definition "T<n>C<diameter>" (four decimals, file unit) after the last tool definition of the
/// header, or when there is none in front of the end-of-header statement ("%" or "M95"), or at the end of a
/// header without one; n is one more than the largest tool number in the header. Returns n.
int drill_tool_add(LayerFile& drill, double diameter_mm);

}  // namespace kestrow
