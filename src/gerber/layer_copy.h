#pragma once
// Step-and-repeat of a Gerber layer: its body written once per board, shifted by the board's offset.

#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// Writes the body once shifted by the offset: coordinate values move, everything else is copied as it
/// is; object attributes and attribute deletions are dropped; writing stops before "M02*". Returns false,
/// after an error message naming the file and the statement, when a shifted coordinate would leave the
/// 32-bit range (the copy stops there; the output is then incomplete).
bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm);

/// Writes "M02*" and its line end, the last statement of every Gerber output file.
void write_end_of_file(OutputFile& out);

}  // namespace kestrow
