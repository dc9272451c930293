#pragma once
// Writing numbers and escaped text into SVG.

#include <string>
#include <string_view>

namespace kestrow::preview {

/// Appends `value` with at most four decimals (0.1 µm in millimetres), without trailing zeros, "-0" or
/// exponent; values that are not finite are written as 0.
void append_number(std::string& out, double value);

/// `value` as append_number writes it.
std::string number_text(double value);

/// Appends `text` with the five XML special characters escaped.
void append_escaped(std::string& out, std::string_view text);

}  // namespace kestrow::preview
