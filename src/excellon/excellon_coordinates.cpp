/*
 * Turns coordinate words written without a decimal point into decimal text, and tells whether a
 * drill body is decimal already. Both scan_coordinates and convert_coordinates skip the motion
 * prefix found by coordinate_prefix_length, then walk X and Y words with an optional sign.
 * Conversion pads each word's digits by the zero mode and lets append_decimal place the point and
 * reformat the number.
 */
#include "excellon/excellon_coordinates.h"

#include <algorithm>
#include <charconv>

#include "layers/number_format.h"
#include "layers/text.h"

namespace kestrow {

namespace {

bool is_axis(char c) { return c == 'X' || c == 'Y'; }

size_t count_digits(std::string_view text, size_t from) {
  size_t p = from;
  while (p < text.size() && is_digit(text[p])) ++p;
  return p - from;
}

// Appends the number whose digits are `digits` with the decimal point after the first `integers` of them,
// as "%.<decimals>f".
void append_decimal(std::string& out, bool negative, std::string_view digits, int integers, int decimals) {
  char text[kMaxCoordinateText + 40];
  size_t n = 0;
  if (negative) text[n++] = '-';
  // A digit string shorter than `integers` gets the point after its last digit.
  size_t point = std::min(digits.size(), static_cast<size_t>(integers));
  digits.copy(text + n, point);
  n += point;
  text[n++] = '.';
  digits.substr(point).copy(text + n, digits.size() - point);
  n += digits.size() - point;
  double value = 0.0;
  // Digits "006937" with 2 integers give the text "00.6937", which is read back as 0.6937 before
  // it is formatted.
  std::from_chars(text, text + n, value);
  char formatted[kNumberBuffer];
  // Header counts outside 0..17 are clamped, so -3 decimals format as 0.
  out.append(formatted, format_fixed(formatted, value, std::clamp(decimals, 0, 17)));
}

}  // namespace

size_t coordinate_prefix_length(std::string_view line) {
  for (std::string_view prefix : {"G00", "G01", "G02", "G03", "G85"}) {
    if (line.starts_with(prefix)) return prefix.size();
  }
  return 0;
}

CoordinateScan scan_coordinates(const LayerLines& lines, size_t first) {
  CoordinateScan scan;
  bool first_word = true;
  for (size_t i = first; i < lines.size(); ++i) {
    std::string_view line = lines[i].text;
    size_t p = coordinate_prefix_length(line);
    while (p < line.size() && is_axis(line[p])) {
      ++p;
      if (p < line.size() && (line[p] == '-' || line[p] == '+')) ++p;
      size_t digits = count_digits(line, p);
      p += digits;
      // Every word, decimal or not, is compared with the first, so "X1.5Y23.25" ends with width 0.
      int width = static_cast<int>(std::min<size_t>(digits, 1000));
      if (first_word) {
        scan.width = width;
        first_word = false;
      } else if (width != scan.width) {
        scan.width = 0;
      }
      // The first word without a point stops the whole scan, so no later line is looked at.
      if (p >= line.size() || line[p] != '.') {
        scan.decimal = false;
        return scan;
      }
      ++p;
      p += count_digits(line, p);
    }
  }
  return scan;
}

Conversion convert_coordinates(std::string_view line, const DrillFormat& format, std::string& out) {
  out.clear();
  size_t p = coordinate_prefix_length(line);
  out.append(line.substr(0, p));
  bool converted = false;
  size_t wanted = static_cast<size_t>(std::max(format.integers, 0)) + static_cast<size_t>(std::max(format.decimals, 0));
  for (;;) {
    if (converted && line.substr(p).starts_with("G85")) {
      // The end point of a slot: without it the slot would shrink to a hole at its start.
      out.append("G85");
      p += 3;
    }
    if (p >= line.size() || !is_axis(line[p])) break;
    out += line[p++];
    bool negative = p < line.size() && line[p] == '-';
    if (negative || (p < line.size() && line[p] == '+')) ++p;  // "X+006937": older tools sign every number
    size_t count = count_digits(line, p);
    std::string_view digits = line.substr(p, count);
    p += count;
    // A decimal word leaves the statement Unchanged even when earlier words were already written
    // into `out`.
    if (p < line.size() && line[p] == '.') return Conversion::Unchanged;
    if (count == 0) return Conversion::Unchanged;  // nothing to convert: a sign alone, or two signs
    if (count + (negative ? 1 : 0) > kMaxCoordinateText) return Conversion::TooLong;
    char padded[kMaxCoordinateText + 16];
    // With a 2:4 TZ format, "X6937" gets two zeros in front, "006937", giving 0.6937; with LZ,
    // "X0069" gets them behind, "006900", giving 0.69.
    size_t padding = std::min(count < wanted ? wanted - count : 0, sizeof padded - count);
    if (format.zero_mode == ZeroMode::Leading) {
      digits.copy(padded, count);
      std::fill_n(padded + count, padding, '0');
    } else if (format.zero_mode == ZeroMode::Trailing) {
      std::fill_n(padded, padding, '0');
      digits.copy(padded + padding, count);
    } else {
      padding = 0;
      digits.copy(padded, count);
    }
    append_decimal(out, negative, std::string_view(padded, count + padding), format.integers, format.decimals);
    converted = true;
  }
  if (!converted) return Conversion::Unchanged;
  // Longer statements are cut to kMaxConvertedLine characters.
  if (out.size() > kMaxConvertedLine) out.resize(kMaxConvertedLine);
  return Conversion::Converted;
}

}  // namespace kestrow
