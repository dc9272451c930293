#pragma once
// Reading the decimal numbers of SVG attributes and path data.

#include <cstddef>
#include <string_view>

namespace kestrow {

/// Whether a number starts at `pos`: an optional sign, then a digit or a point followed by a digit.
bool number_starts_at(std::string_view text, size_t pos);

/// Reads a decimal number at `pos` (after any bytes up to 0x20): optional sign, digits with an optional
/// fraction and exponent. Reading stops at the first byte that does not fit; `pos` moves past the number.
/// A text with no number there reads as 0 and leaves `pos` where it was; a number beyond the range of a
/// double reads as 0 too (and is stepped over).
double read_svg_number(std::string_view text, size_t& pos);

/// The number at the start of an attribute value, 0 for nullptr or a value without one.
double svg_number_value(const char* value);

}  // namespace kestrow
