#pragma once
// Decimal numbers as written in layer files, changed without rounding: inches into millimetres, and one
// spelling for equal values.

#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

/// A plain decimal ("0.0100", "-3", ".5", "+2.") in inches as millimetres, written exactly with as few
/// decimals as it needs ("0.254"); nothing when it is no plain decimal or has more than 12 digits.
std::optional<std::string> inch_as_mm(std::string_view decimal);

/// The same value spelled one way: no sign for zero, no trailing zeros or point, no leading zeros
/// ("0.500" and "00.5" are "0.5"); nothing when it is no plain decimal or has more than 12 digits.
std::optional<std::string> plain_decimal(std::string_view decimal);

}  // namespace kestrow
