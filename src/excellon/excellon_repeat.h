#pragma once
// Repeat codes of older drill files: "R<n>X<dx>Y<dy>" drills the last hit again n times, each one step of
// (dx, dy) further on. The panel writers shift absolute hits only, so the repeats become those hits.

#include <string>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// Most hits one repeat code may stand for: a machine's count field has two digits, and a larger count
/// would only blow up the output.
constexpr long kMaxRepeatCount = 9999;

/// Most hits the repeat codes of one file may stand for together.
constexpr long kMaxRepeatHits = 100000;

/// Whether a body statement is a repeat code: "R", a digit.
bool is_repeat_code(std::string_view line);

/// Replaces every repeat code of the body (statements from `drill.header_count` on, coordinates in decimal
/// form) by its hits ("X<x>Y<y>"), written with `decimals` decimals or as many as the body's words have; the last hit
/// before it is the last X and Y of the statements before (0 where none was given). False after an error message naming
/// the statement, when a count is 0 or beyond kMaxRepeatCount or its step is no decimal number: the holes would be
/// wrong.
bool expand_repeat_codes(LayerFile& drill, int decimals);

}  // namespace kestrow
