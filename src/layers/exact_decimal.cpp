/*
 * Parses a plain decimal into its sign, an integer of all its digits and the count of digits after
 * the point, then writes it back in one canonical spelling. Optionally, it first scales from
 * inches to millimetres. The 12-digit cap keeps the integer at most 999,999,999,999, so
 * multiplying by 254 stays far inside int64_t.
 */
#include "layers/exact_decimal.h"

#include <cstdint>

#include "layers/text.h"

namespace kestrow {

namespace {

// A plain decimal as an integer and its number of decimals.
struct Scaled {
  bool negative = false;
  int64_t mantissa = 0;
  int decimals = 0;
};

// A second point is not a digit and so fails. Leading zeros count toward the 12 digits.
std::optional<Scaled> scaled(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  Scaled s;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    s.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  bool point = false;
  int digits = 0;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!is_digit(c) || ++digits > 12) return std::nullopt;
    s.mantissa = s.mantissa * 10 + (c - '0');
    if (point) ++s.decimals;
  }
  // Rejects "", "-" and "." because they have no digits.
  if (digits == 0) return std::nullopt;
  return s;
}

std::string written(const Scaled& s) {
  std::string out = std::to_string(s.mantissa);
  const auto decimals = static_cast<size_t>(s.decimals);
  if (out.size() <= decimals) out.insert(0, decimals + 1 - out.size(), '0');
  // Example: mantissa 25400 with 5 decimals is padded to "025400" and becomes "0.25400". The point
  // is always inserted before zeros are stripped, so 300 with no decimals gives "300.", and that
  // loses only the point.
  out.insert(out.size() - decimals, ".");
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  if (s.negative && out != "0") out.insert(0, "-");
  return out;
}

}  // namespace

std::optional<std::string> inch_as_mm(std::string_view decimal) {
  std::optional<Scaled> s = scaled(decimal);
  if (!s) return std::nullopt;
  // For example, "1" becomes 254 with one decimal, which is "25.4".
  s->mantissa *= 254;  // times 25.4: one decimal more
  ++s->decimals;
  return written(*s);
}

std::optional<std::string> plain_decimal(std::string_view decimal) {
  std::optional<Scaled> s = scaled(decimal);
  if (!s) return std::nullopt;
  return written(*s);
}

}  // namespace kestrow
