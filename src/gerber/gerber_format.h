#pragma once
// The coordinate format statement ("%FS") in the forms older tools write, and the rewrite of a layer's
// coordinates into the one form the panel writers shift: leading zeros omitted, absolute, one format for X
// and Y.

#include <optional>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// What a "%FS" statement says.
struct GerberFormat {
  char zeros = 'L';      // 'L' leading zeros omitted (also when no letter is given), 'T' trailing zeros omitted
  bool absolute = true;  // 'A'; false for incremental ('I')
  int x_integers = 0;
  int x_decimals = 0;
  int y_integers = 0;
  int y_decimals = 0;
  bool extra_fields = false;  // "N", "G", "D" or "M" fields (sequence numbers and code widths)
};

/// Reads a "%FS" statement: an optional zero letter ("L", "T", "D" taken as "L"), an optional notation
/// ("A", "I"), then "N", "G", "X", "Y", "D", "M" fields in any order. Nothing when it is not one, or when
/// its X or Y field is missing or holds digits outside 0 to 9 integers and 1 to 9 decimals in all.
std::optional<GerberFormat> parse_format_statement(std::string_view statement);

/// Whether the panel writers can shift coordinates of this format as they stand.
bool is_plain_format(const GerberFormat& format);

/// Rewrites a layer whose format is not plain: the "%FS" statement becomes "%FSLAX<i><d>Y<i><d>*%" (the
/// larger integer and decimal counts of X and Y), every X, Y, I and J number of the layer becomes a plain
/// integer of that format, incremental X and Y become absolute, and "N" sequence numbers in front of a
/// statement are dropped; the header is counted again. Answers 1 when it rewrote the layer, 0 when there was
/// nothing to do, -1 after an error message (a coordinate beyond the 32-bit range).
int normalise_gerber_format(LayerFile& layer);

}  // namespace kestrow
