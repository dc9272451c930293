/*
 * Writes numbers and escaped text into SVG strings: numbers in fixed notation with four decimals,
 * then trimmed, and text with the five XML special characters replaced.
 */
#include "preview/svg_text.h"

#include <charconv>
#include <cmath>

namespace kestrow::preview {

void append_number(std::string& out, double value) {
  // Tiny values are written as 0 before rounding, so that a negative one cannot come out as -0.
  if (!std::isfinite(value) || std::fabs(value) < 0.00005 || std::fabs(value) > 1e12) {
    out += '0';
    return;
  }
  char buffer[48];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (error != std::errc{}) {
    out += '0';
    return;
  }
  // Trailing zeros go first, then a bare point: 2.5000 becomes 2.5 and 1.0000 becomes 1.
  char* last = end;
  while (last > buffer && last[-1] == '0') --last;
  if (last > buffer && last[-1] == '.') --last;
  out.append(buffer, last);
}

std::string number_text(double value) {
  std::string out;
  append_number(out, value);
  return out;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

}  // namespace kestrow::preview
