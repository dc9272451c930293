#pragma once
// Numbers of placement files as exact decimals: read with their style (decimals, sign, unit suffix) and
// written back in that style, so a moved coordinate looks like the one it came from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

/// The length unit of a placement file's coordinates.
enum class PlacementUnit { Mm, Mil, Inch };

/// Millimetres per file unit.
double placement_unit_mm(PlacementUnit unit);

/// The unit a suffix or a unit word names ("mm", "mil", "mils", "in", "inch", "inches", "\"", any case).
std::optional<PlacementUnit> placement_unit_of(std::string_view word);

/// The fewest decimals a moved coordinate is written with in a unit, so an integer-only file does not round
/// the panel's pitch to whole millimetres.
int placement_min_decimals(PlacementUnit unit);

/// A number as written: the value is scaled / 10^decimals.
struct PlacementNumber {
  int64_t scaled = 0;
  int decimals = 0;
  bool plus = false;   // written with a leading '+'
  std::string suffix;  // unit text after the digits, as written ("mil", "mm"); empty when none
};

/// Most decimals and integer digits a number may have, read or written: the sums of moved coordinates stay
/// inside 64 bits.
constexpr int kPlacementMaxDecimals = 9;
constexpr int kPlacementMaxIntegerDigits = 9;

/// Reads "[+|-]digits[.digits][suffix]" with optional surrounding blanks; the suffix must name a unit. On
/// failure returns nothing and, when `reason` is given, says why.
std::optional<PlacementNumber> parse_placement_number(std::string_view text, std::string* reason = nullptr);

/// Writes scaled / 10^decimals with `decimals` digits after the point, a '+' for values above or at zero when
/// `plus`, then the suffix. Zero is written without a sign.
std::string format_placement_number(int64_t scaled, int decimals, bool plus, std::string_view suffix);

/// A length in millimetres as a number of the given style (decimals raised to the unit's minimum), rounded
/// half away from zero; nothing when it is not finite or has more than kPlacementMaxIntegerDigits.
std::optional<std::string> placement_number_from_mm(double mm, PlacementUnit unit, const PlacementNumber& style);

/// `number` moved by `offset_mm`, in its own style (decimals raised to the unit's minimum); the text unchanged
/// when the offset rounds to nothing, and nothing when the result would have more than
/// kPlacementMaxIntegerDigits.
std::optional<std::string> placement_number_moved(const PlacementNumber& number, std::string_view original,
                                                  double offset_mm, PlacementUnit unit);

/// `number`, a length in unit `from`, converted into unit `to`, moved by `offset_mm` and then negated when
/// `negate`, written in the style of `style` (its sign and suffix, at least its decimals and the unit's
/// minimum). The conversion is exact whenever the value has at most kPlacementMaxDecimals decimals in `to`
/// (mils and inches into millimetres always do); otherwise it is rounded at a step no coarser than the
/// number's own. Nothing when the result would have more than kPlacementMaxIntegerDigits.
std::optional<std::string> placement_number_converted(const PlacementNumber& number, PlacementUnit from,
                                                      PlacementUnit to, const PlacementNumber& style, double offset_mm,
                                                      bool negate);

/// The value in millimetres.
double placement_number_mm(const PlacementNumber& number, PlacementUnit unit);

}  // namespace kestrow
