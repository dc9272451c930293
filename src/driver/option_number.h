#pragma once
// Reading one number of an option's value, strictly: a value that is not plainly the number it looks like
// is refused with the value named, never read as something else.

#include <optional>
#include <string_view>

namespace kestrow {

/// The most any length option takes, in millimetres. Far beyond any panel, yet small enough that every
/// length stays exact when it is turned into file units.
constexpr double kLongestLength = 10000.0;

/// What one option number may be.
struct NumberRule {
  double least = 0.0;         // the smallest value allowed
  bool least_allowed = true;  // false: the value must lie above `least`
  double most = kLongestLength;
  bool whole = false;       // digits only (grid columns and rows)
  bool millimetres = true;  // a length: "mm" may follow the digits, and messages name the unit
};

/// The rule of a length that may be zero ("0 switches it off").
constexpr NumberRule kLengthOrZero{};
/// The rule of a length for which zero means nothing.
constexpr NumberRule kPositiveLength{0.0, false, kLongestLength, false, true};

/// Reads `text` as a number under `rule`: digits, optionally a point and more digits, and for a length
/// optionally "mm". A sign, a point first, an exponent, a hexadecimal number, "nan", "inf" or anything after
/// the number is no number; a value outside the rule's range is refused too. A refused value is reported
/// as "Numeric parameter required for option '-<option_text>': '<text>' <why>." and gives nothing.
std::optional<double> read_option_number(std::string_view text, const NumberRule& rule, std::string_view option_text);

}  // namespace kestrow
