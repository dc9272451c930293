#pragma once
// Turning a normalised drill file counterclockwise by a quarter, half or three-quarter turn about the file's
// origin: holes, slots (G85 and routed) and arc offsets, each number turned as text.

#include "layers/layer_store.h"

namespace kestrow {

/// Turns the body of a normalised drill file by `degrees` (90, 180 or 270). False after an error message
/// naming the file: a statement that cannot be turned exactly (a repeat, a zero set, canned text, an unknown
/// word).
bool turn_drill_file(LayerFile& drill, int degrees);

}  // namespace kestrow
