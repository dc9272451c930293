/*
 * Finds the layer's "%FS" statement in the header and, when its format is not plain, rewrites
 * every body coordinate into one leading-zero, absolute format that uses the larger integer and
 * decimal counts of X and Y; leading "N" sequence numbers are dropped as well.
 * parse_format_statement reads the format. A Rewrite then carries that format, the target counts
 * and the running point through convert_statement and convert_number, one body statement at a time
 * in file order, since incremental X and Y accumulate across statements. The header is counted
 * again at the end.
 */
#include "gerber/gerber_format.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "layers/report.h"
#include "layers/statement_reader.h"
#include "layers/text.h"

namespace kestrow {

namespace {

constexpr int kQuoted = 80;  // longest part of a statement quoted in a message

// The digits of one axis field ("X24"): integers and decimals.
bool read_axis(std::string_view s, size_t& pos, int& integers, int& decimals) {
  // Both digits are required, so "X2Y24" fails because 'Y' is not a digit.
  if (pos + 1 >= s.size() || !is_digit(s[pos]) || !is_digit(s[pos + 1])) return false;
  integers = s[pos] - '0';
  decimals = s[pos + 1] - '0';
  pos += 2;
  return true;
}

// Counts 2 and 5 give "%FSLAX25Y25*%".
std::string canonical_statement(int integers, int decimals) {
  std::string axis = std::to_string(integers) + std::to_string(decimals);
  return "%FSLAX" + axis + "Y" + axis + "*%";
}

int64_t power_of_ten(int exponent) {
  int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

/// The rewrite of one layer: the format it has, the one it gets, and the current point for incremental
/// coordinates.
struct Rewrite {
  GerberFormat from;
  // Target counts: the larger of the X and Y counts of the source format.
  int integers = 0;
  int decimals = 0;
  // Running point in target units, starting at the origin; only incremental input moves it.
  int64_t x = 0;
  int64_t y = 0;
};

// One coordinate number in the plain format; false when it leaves the 32-bit range.
bool convert_number(Rewrite& r, char letter, bool negative, std::string_view digits, int64_t& out) {
  const bool x_axis = letter == 'X' || letter == 'I';
  const int integers = x_axis ? r.from.x_integers : r.from.y_integers;
  const int decimals = x_axis ? r.from.x_decimals : r.from.y_decimals;
  // Trailing zeros omitted: the digits stand left-aligned in the field, leading zeros included.
  const int written = static_cast<int>(digits.size());
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // A number of more than 12 significant digits is treated as out of range.
  if (digits.size() > 12) return false;
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  const int width = integers + decimals;
  // With a 2.4 field and trailing zeros omitted, "15" (written 2) is scaled by 10^4 to 150000, and
  // "0015" by 10^2 to 1500.
  if (r.from.zeros == 'T' && written < width) value *= power_of_ten(width - written);
  // Brings the axis to the target decimals: with X at 2.4 and Y at 2.5, X "1" becomes 10.
  value *= power_of_ten(r.decimals - decimals);
  if (negative) value = -value;
  if (!r.from.absolute && (letter == 'X' || letter == 'Y')) {
    int64_t& current = letter == 'X' ? r.x : r.y;
    current += value;
    value = current;
  }
  out = value;
  // The range is checked after accumulation, so an incremental sum can fail even when each step
  // fits.
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// The statement with its coordinate numbers rewritten; false when one leaves the 32-bit range.
bool convert_statement(Rewrite& r, std::string_view s, std::string& out) {
  out.clear();
  size_t pos = 0;
  while (pos < s.size()) {
    char c = s[pos++];
    out += c;
    if (c != 'X' && c != 'Y' && c != 'I' && c != 'J') continue;
    bool negative = false;
    size_t start = pos;
    // start comes before the sign so that a letter without digits gets its sign copied back
    // unchanged below.
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    size_t digits = pos;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    if (pos == digits) {
      out.append(s.substr(start, pos - start));
      continue;
    }
    int64_t value = 0;
    if (!convert_number(r, c, negative, s.substr(digits, pos - digits), value)) return false;
    out += std::to_string(value);
  }
  return true;
}

// A statement without a leading "N" sequence number, unless the number is all it holds.
std::string_view without_sequence_number(std::string_view s) {
  // "N12" or "N12*" alone stays whole; the caller then leaves it as it is.
  if (s.size() < 2 || s[0] != 'N' || !is_digit(s[1])) return s;
  size_t pos = 1;
  while (pos < s.size() && is_digit(s[pos])) ++pos;
  std::string_view rest = s.substr(pos);
  return rest.empty() || rest == "*" ? s : rest;
}

bool has_sequence_numbers(const LayerFile& layer) {
  for (const LayerLine& line : layer.lines) {
    if (without_sequence_number(line.text).size() != line.text.size()) return true;
  }
  return false;
}

}  // namespace

std::optional<GerberFormat> parse_format_statement(std::string_view s) {
  if (!s.starts_with("%FS")) return std::nullopt;
  GerberFormat f;
  size_t pos = 3;
  // 'D' is read as 'L', and a missing letter keeps the default 'L'.
  if (pos < s.size() && (s[pos] == 'L' || s[pos] == 'T' || s[pos] == 'D')) f.zeros = s[pos++] == 'T' ? 'T' : 'L';
  if (pos < s.size() && (s[pos] == 'A' || s[pos] == 'I')) f.absolute = s[pos++] == 'A';
  bool x = false;
  bool y = false;
  while (pos < s.size() && s[pos] != '*') {
    char letter = s[pos++];
    if (letter == 'X') {
      if (!read_axis(s, pos, f.x_integers, f.x_decimals)) return std::nullopt;
      x = true;
    } else if (letter == 'Y') {
      if (!read_axis(s, pos, f.y_integers, f.y_decimals)) return std::nullopt;
      y = true;
    } else if (letter == 'N' || letter == 'G' || letter == 'D' || letter == 'M') {
      while (pos < s.size() && is_digit(s[pos])) ++pos;
      f.extra_fields = true;
    } else {
      return std::nullopt;
    }
  }
  // The statement must end in exactly "*%" right after the last field.
  if (!x || !y || pos + 1 >= s.size() || s.substr(pos) != "*%") return std::nullopt;
  // Caps each axis at 12 digits.
  if (f.x_integers + f.x_decimals > 12 || f.y_integers + f.y_decimals > 12) return std::nullopt;
  return f;
}

bool is_plain_format(const GerberFormat& f) {
  return f.zeros == 'L' && f.absolute && f.x_integers == f.y_integers && f.x_decimals == f.y_decimals;
}

int normalise_gerber_format(LayerFile& layer) {
  // header_count may exceed the number of lines, so it is clamped.
  size_t header = std::min(layer.header_count, layer.lines.size());
  size_t at = 0;
  while (at < header && !layer.lines[at].text.starts_with("%FS")) ++at;
  if (at == header) return 0;
  std::optional<GerberFormat> format = parse_format_statement(layer.lines[at].text);
  if (!format) return 0;
  Rewrite r{*format, std::max(format->x_integers, format->y_integers),
            std::max(format->x_decimals, format->y_decimals)};
  const std::string canonical = canonical_statement(r.integers, r.decimals);
  const bool coordinates = !is_plain_format(*format);
  // Returns 0 only when nothing would change. A plain format written with extra fields such as
  // "N2" differs from the canonical text and is rewritten.
  if (!coordinates && layer.lines[at].text == canonical && !has_sequence_numbers(layer)) return 0;

  layer.lines[at].text = layer.keep(canonical);
  std::string converted;
  for (size_t i = 0; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    // Extended statements, including the "%FS" just replaced, are never converted.
    if (s.empty() || s[0] == '%') continue;
    std::string_view plain = without_sequence_number(s);
    // When only sequence numbers go, the shorter view points into the existing text, so it needs
    // no keep. G04 comments keep their letters, as in "G04 X1 Y1*".
    if (!coordinates || plain.starts_with("G04")) {
      if (plain.size() != s.size()) layer.lines[i].text = plain;
      continue;
    }
    if (!convert_statement(r, plain, converted)) {
      report(Error, "Coordinate out of range in statement '%.*s', file '%s'.",
             static_cast<int>(std::min<size_t>(s.size(), kQuoted)), s.data(), layer.name.c_str());
      // Statements before this one already carry their rewritten text.
      return -1;
    }
    if (converted != s) layer.lines[i].text = layer.keep(converted);
  }
  // A statement that lost its sequence number may now be the first of the body.
  layer.header_count = 0;
  // The header ends at the first body statement, which may be one that was hidden behind a
  // sequence number.
  while (layer.header_count < layer.lines.size() && !is_body_statement(layer.lines[layer.header_count].text)) {
    ++layer.header_count;
  }
  return 1;
}

}  // namespace kestrow
