/*
 * Scans SVG decimal numbers by hand to find where each one ends, then converts exactly that span
 * with std::from_chars. number_starts_at decides whether a number begins, and number_end extends
 * the span over the sign, digits, fraction and a complete exponent. read_svg_number first skips
 * any bytes up to 0x20 and then advances the caller's position. svg_number_value applies it to a C
 * string.
 */
#include "font/svg_number.h"

#include <charconv>
#include <cstring>

#include "layers/text.h"

namespace kestrow {

namespace {

size_t skip_digits(std::string_view text, size_t pos) {
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  return pos;
}

// The end of the number that starts at `pos`, or `pos` itself when none does.
size_t number_end(std::string_view text, size_t pos) {
  if (!number_starts_at(text, pos)) return pos;
  size_t end = pos;
  if (text[end] == '+' || text[end] == '-') ++end;
  end = skip_digits(text, end);
  if (end < text.size() && text[end] == '.') end = skip_digits(text, end + 1);
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    // An 'e' without exponent digits belongs to whatever follows, not to the number.
    if (exponent < text.size() && is_digit(text[exponent])) end = skip_digits(text, exponent);
  }
  return end;
}

}  // namespace

bool number_starts_at(std::string_view text, size_t pos) {
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  if (pos < text.size() && is_digit(text[pos])) return true;
  return pos + 1 < text.size() && text[pos] == '.' && is_digit(text[pos + 1]);
}

double read_svg_number(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
  size_t end = number_end(text, start);
  if (end == start) return 0.0;
  // Only a plus sign is stepped over; a minus is left for from_chars to read.
  size_t digits = text[start] == '+' ? start + 1 : start;  // from_chars takes no plus sign
  double value = 0.0;
  auto [stop, error] = std::from_chars(text.data() + digits, text.data() + end, value);
  pos = end;
  // Out-of-range text such as "1e999" makes from_chars report an error. pos still moves past it,
  // and the result is 0.
  return error == std::errc() && stop == text.data() + end ? value : 0.0;
}

double svg_number_value(const char* value) {
  if (value == nullptr) return 0.0;
  size_t pos = 0;
  return read_svg_number(std::string_view(value, std::strlen(value)), pos);
}

}  // namespace kestrow
