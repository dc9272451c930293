/*
 * Turns the coordinate text of placement files into exact decimal integers and back again.
 * parse_placement_number keeps the digits as a scaled int64 together with its decimal count, '+'
 * style and unit suffix, and format_placement_number writes such a value back in that style.
 * Moving adds an offset rounded to the number's own decimals. Unit conversion counts whole tenths
 * of a micrometre in 128-bit integers, so mils and inches reach millimetres without floating
 * error. Every written value is kept below 10^(9 + decimals) by limit_scaled.
 */
#include "placement/placement_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layers/text.h"

namespace kestrow {

namespace {

// Only space and tab count as blanks. Any other character left around the digits becomes part of
// the suffix and must name a unit.
constexpr bool is_space(char c) { return c == ' ' || c == '\t'; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Callers here pass 0 to 18, so the result fits int64. A zero or negative n gives 1.
int64_t power10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// A written value stays readable: below 10^kPlacementMaxIntegerDigits. Scaled values then stay below 10^18,
// exact in int64 with room for a sum.
int64_t limit_scaled(int decimals) { return power10(kPlacementMaxIntegerDigits + decimals); }

// A scaled value of the number raised to `decimals` (>= its own).
int64_t rescaled(const PlacementNumber& n, int decimals) { return n.scaled * power10(decimals - n.decimals); }

// std::round rounds half away from zero: 0.0127 mm is 0.5 mil, which becomes 1 at 0 decimals. NaN,
// infinities and magnitudes at or beyond the limit give nothing.
std::optional<int64_t> scaled_from(double value, int decimals) {
  double s = std::round(value * static_cast<double>(power10(decimals)));
  if (!std::isfinite(s) || std::fabs(s) >= static_cast<double>(limit_scaled(decimals))) return std::nullopt;
  return static_cast<int64_t>(s);
}

}  // namespace

double placement_unit_mm(PlacementUnit unit) {
  switch (unit) {
    case PlacementUnit::Mm: return 1.0;
    case PlacementUnit::Mil: return 0.0254;
    case PlacementUnit::Inch: return 25.4;
  }
  return 1.0;
}

// The word is lowercased in ASCII but not trimmed. The parser strips the blanks before a suffix
// before it asks.
std::optional<PlacementUnit> placement_unit_of(std::string_view word) {
  std::string w;
  for (char c : word) w += lower(c);
  if (w == "mm" || w == "millimeter" || w == "millimeters" || w == "millimetre" || w == "millimetres") {
    return PlacementUnit::Mm;
  }
  if (w == "mil" || w == "mils" || w == "thou") return PlacementUnit::Mil;
  if (w == "in" || w == "inch" || w == "inches" || w == "\"") return PlacementUnit::Inch;
  return std::nullopt;
}

// 0.01 mm, 1 mil and 0.001 inch are the coarsest steps a moved coordinate is written to.
int placement_min_decimals(PlacementUnit unit) {
  switch (unit) {
    case PlacementUnit::Mm: return 2;
    case PlacementUnit::Mil: return 0;
    case PlacementUnit::Inch: return 3;
  }
  return 2;
}

std::optional<PlacementNumber> parse_placement_number(std::string_view text, std::string* reason) {
  auto fail = [&](const char* why) -> std::optional<PlacementNumber> {
    // The message quotes at most the first 40 characters of the text.
    if (reason != nullptr) *reason = "'" + std::string(text.substr(0, 40)) + "' " + why;
    return std::nullopt;
  };
  size_t i = 0;
  size_t end = text.size();
  while (i < end && is_space(text[i])) ++i;
  while (end > i && is_space(text[end - 1])) --end;
  PlacementNumber n;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    n.plus = text[i] == '+';
    negative = text[i] == '-';
    ++i;
  }
  int integer_digits = 0;
  int64_t scaled = 0;
  bool any_digit = false;
  while (i < end && is_digit(text[i])) {
    any_digit = true;
    // Leading zeros are not counted, so "000000000012.5" has two integer digits. With at most 9 +
    // 9 digits, the scaled value stays below 10^18.
    if (scaled != 0 || text[i] != '0') ++integer_digits;
    if (integer_digits > kPlacementMaxIntegerDigits) return fail("is out of range");
    scaled = scaled * 10 + (text[i] - '0');
    ++i;
  }
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && is_digit(text[i])) {
      any_digit = true;
      if (++n.decimals > kPlacementMaxDecimals) return fail("has too many decimals");
      scaled = scaled * 10 + (text[i] - '0');
      ++i;
    }
  }
  // A lone sign or point such as "-" or "." has no digit, while "7." and ".25" do.
  if (!any_digit) return fail("is not a number");
  std::string_view suffix = text.substr(i, end - i);
  size_t s = 0;
  while (s < suffix.size() && is_space(suffix[s])) ++s;
  suffix.remove_prefix(s);
  // The unit check skips blanks before the suffix, but the stored suffix keeps them, so "0.5 in"
  // is written back with " in". Text like "12x" or "1e5" fails here.
  if (!suffix.empty() && !placement_unit_of(suffix)) return fail("is not a number");
  n.suffix = std::string(text.substr(i, end - i));
  // A negative zero such as "-0.00" is stored as plain 0; only its original text keeps the minus.
  n.scaled = negative ? -scaled : scaled;
  return n;
}

std::string format_placement_number(int64_t scaled, int decimals, bool plus, std::string_view suffix) {
  bool negative = scaled < 0;
  // The negation is done in unsigned arithmetic, so the most negative int64 is handled as well.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string digits = std::to_string(magnitude);
  // Padding leaves at least one digit before the point: -5 at 3 decimals becomes "0005", then
  // "0.005", then "-0.005".
  if (digits.size() <= static_cast<size_t>(decimals)) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  std::string out;
  if (negative) {
    out = "-";
  } else if (plus) {
    out = "+";
  }
  return out + digits + std::string(suffix);
}

std::optional<std::string> placement_number_from_mm(double mm, PlacementUnit unit, const PlacementNumber& style) {
  // Example: -2.5 mm in the style "1.000mm" gets 3 decimals, is scaled to -2500 and is written
  // "-2.500mm".
  int decimals = std::max(style.decimals, placement_min_decimals(unit));
  std::optional<int64_t> scaled = scaled_from(mm / placement_unit_mm(unit), decimals);
  if (!scaled) return std::nullopt;
  return format_placement_number(*scaled, decimals, style.plus, style.suffix);
}

std::optional<std::string> placement_number_moved(const PlacementNumber& number, std::string_view original,
                                                  double offset_mm, PlacementUnit unit) {
  int decimals = std::max(number.decimals, placement_min_decimals(unit));
  std::optional<int64_t> offset = scaled_from(offset_mm / placement_unit_mm(unit), decimals);
  if (!offset) return std::nullopt;
  // Returning the original text keeps its exact width, and keeps a sign such as in "-0.00" that
  // the parsed value lost.
  if (*offset == 0) return std::string(original);
  // Example: "10" in mm moved by 0.125 mm rises to 2 decimals. The offset 12.5 rounds to 13, and
  // 1000 + 13 is written "10.13".
  int64_t sum = rescaled(number, decimals) + *offset;
  // Both terms are below 10^18, so the sum cannot overflow int64 before this check.
  if (sum >= limit_scaled(decimals) || sum <= -limit_scaled(decimals)) return std::nullopt;
  return format_placement_number(sum, decimals, number.plus, number.suffix);
}

namespace {

// A unit's length in tenths of a micrometre: every unit read is a whole number of them, so a conversion is
// a fraction of integers.
int64_t unit_steps(PlacementUnit unit) {
  switch (unit) {
    case PlacementUnit::Mm: return 10000;
    case PlacementUnit::Mil: return 254;
    case PlacementUnit::Inch: return 254000;
  }
  return 10000;
}

// Divides rounding half away from zero.
__int128 divided(__int128 numerator, __int128 denominator) {
  // The denominator is positive at every call here: 7/2 gives 4 and -7/2 gives -4.
  __int128 half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

}  // namespace

std::optional<std::string> placement_number_converted(const PlacementNumber& number, PlacementUnit from,
                                                      PlacementUnit to, const PlacementNumber& style, double offset_mm,
                                                      bool negate) {
  // value in `to` = scaled * steps(from) / (10^decimals * steps(to)); written with `e` decimals it is that
  // times 10^e, exact when the division leaves nothing.
  const __int128 numerator = static_cast<__int128>(number.scaled) * unit_steps(from);
  const __int128 denominator = static_cast<__int128>(power10(number.decimals)) * unit_steps(to);
  int least = std::max(style.decimals, placement_min_decimals(to));
  // The step that keeps the number's own resolution: 10^-e in `to` no longer than 10^-decimals in `from`.
  int fine = least;
  // Example: 110.500000 mm into inches starts at 3 and stops at 8. At 8, 254000 * 10^6 no longer
  // exceeds 10000 * 10^8.
  while (fine<kPlacementMaxDecimals&& static_cast<__int128>(unit_steps(to)) *
              power10(number.decimals)> static_cast<__int128>(unit_steps(from)) *
         power10(fine)) {
    ++fine;
  }
  // The count is raised from least towards 9 until the division leaves nothing. Example: 1000.01
  // mil into mm with style "1.0000" is exact at 6 decimals, 25.400254.
  int decimals = std::min(least, kPlacementMaxDecimals);
  while (decimals < kPlacementMaxDecimals && (numerator * power10(decimals)) % denominator != 0) ++decimals;
  // Example: 110.55 mm into mils is never exact and fine is 1, so 4352.36... rounds to 4352.4.
  if ((numerator * power10(decimals)) % denominator != 0) decimals = std::max(least, fine);
  decimals = std::min(decimals, kPlacementMaxDecimals);
  __int128 value = divided(numerator * power10(decimals), denominator);
  // The offset is rounded at the chosen decimals and added before the sign flip. Example: 1500 mil
  // is 38.1 mm; adding 50 gives 88.1, negated -88.100000.
  std::optional<int64_t> offset = scaled_from(offset_mm / placement_unit_mm(to), decimals);
  if (!offset) return std::nullopt;
  value += *offset;
  if (negate) value = -value;
  if (value >= limit_scaled(decimals) || value <= -limit_scaled(decimals)) return std::nullopt;
  return format_placement_number(static_cast<int64_t>(value), decimals, style.plus, style.suffix);
}

// The result goes through double, so unlike the conversions above it is not exact.
double placement_number_mm(const PlacementNumber& number, PlacementUnit unit) {
  return static_cast<double>(number.scaled) / static_cast<double>(power10(number.decimals)) * placement_unit_mm(unit);
}

}  // namespace kestrow
