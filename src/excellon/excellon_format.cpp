/*
 * Reads drill header statements into a DrillFormat: unit statements with their zero and digit
 * options, the bare LZ and TZ lines, and comments carrying a format, a file format or plating
 * marks. read_drill_header_line sends each line to read_unit_options or read_comment, and
 * read_comment hands the FORMAT comment to read_format_comment. Each one only overwrites the
 * fields its line states, so the format builds up over the header and later lines win.
 * strip_tool_parameters separately removes feed and speed words from tool definitions.
 */
#include "excellon/excellon_format.h"

#include <climits>

#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view skip_space(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

size_t count_leading(std::string_view text, char c) {
  size_t n = 0;
  while (n < text.size() && text[n] == c) ++n;
  return n;
}

// Keeps a count of zeros within int when a header line is absurdly long.
int clamp_count(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// A decimal integer with optional white space and sign in front; values beyond the int range saturate.
// Nothing when no digit follows.
std::optional<int> read_int(std::string_view& text) {
  text = skip_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !is_digit(text.front())) return std::nullopt;
  long long value = 0;
  while (!text.empty() && is_digit(text.front())) {
    // Accumulation stops once the value passes INT_MAX, so the long long never overflows and
    // "99999999999" ends as INT_MAX; a minus sign gives -INT_MAX at worst.
    if (value <= INT_MAX) value = value * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

// ",LZ" / ",TZ" and ",000.000" after "INCH" or "METRIC".
void read_unit_options(DrillFormat& format, std::string_view line) {
  // Options are read from the first comma on, and a line without one sets no options.
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return;
  std::string_view look = line.substr(comma);
  for (auto [text, mode] : {std::pair{std::string_view(",LZ"), ZeroMode::Leading}, {",TZ", ZeroMode::Trailing}}) {
    // The zero option must be the whole rest or end at a comma, so ",LZX" sets no zero mode.
    if (look == text || look.starts_with(std::string(text) + ",")) {
      format.zero_mode = mode;
      size_t next = look.find(',', 1);
      look = next == std::string_view::npos ? std::string_view() : look.substr(next);
      break;
    }
  }
  // What follows must start with ",0"; ",LZX" fails here too, so integers and decimals stay
  // untouched.
  if (look.size() < 2 || look[0] != ',' || look[1] != '0') return;
  look.remove_prefix(1);
  // Only zeros are counted: ",000.000" gives 3 integers and 3 decimals.
  size_t zeros = count_leading(look, '0');
  format.integers = clamp_count(zeros);
  look.remove_prefix(zeros);
  if (!look.empty() && look.front() == '.') {
    look.remove_prefix(1);
    format.decimals = clamp_count(count_leading(look, '0'));
  }
}

// The format comment KiCad writes, "FORMAT={2:4/ absolute / inch / suppress leading zeros}": digits ("-:-" for
// decimal files), notation, unit and zeros, a declaration as binding as the statements.
void read_format_comment(DrillFormat& format, std::string_view text) {
  size_t close = text.find('}');
  // Without the closing brace the comment is ignored entirely.
  if (close == std::string_view::npos) return;
  text = text.substr(0, close);
  std::string_view digits = text.substr(0, text.find('/'));
  // "2:4" gives 2 and 4; "-:-" has no digit after its sign, so integers and decimals stay as they
  // were.
  if (auto integers = read_int(digits); integers && !digits.empty() && digits.front() == ':') {
    digits.remove_prefix(1);
    if (auto decimals = read_int(digits)) {
      format.integers = *integers;
      format.decimals = *decimals;
    }
  }
  if (text.find("/ inch") != std::string_view::npos) format.unit = Unit::Inch;
  // Checked after inch, so metric wins if both appear.
  if (text.find("/ metric") != std::string_view::npos) format.unit = Unit::MM;
  // Leading zeros suppressed means trailing ones kept; a file that keeps both reads the same either way.
  if (text.find("suppress leading zeros") != std::string_view::npos ||
      text.find("keep zeros") != std::string_view::npos) {
    format.zero_mode = ZeroMode::Trailing;
  } else if (text.find("suppress trailing zeros") != std::string_view::npos) {
    format.zero_mode = ZeroMode::Leading;
  } else if (text.find("decimal") != std::string_view::npos) {
    format.zero_mode = ZeroMode::Decimal;
  }
}

void read_comment(DrillFormat& format, std::string_view comment) {
  comment = skip_space(comment);
  if (comment.starts_with("FORMAT={")) {
    read_format_comment(format, comment.substr(8));
  } else if (comment.starts_with("FILE_FORMAT=")) {
    comment.remove_prefix(12);
    // read_int skips spaces before the number, so "= 3 : 3" reads 3, but the space before ':'
    // leaves decimals unset.
    auto integers = read_int(comment);
    if (!integers) return;
    format.integers = *integers;
    if (comment.empty() || comment.front() != ':') return;
    comment.remove_prefix(1);
    if (auto decimals = read_int(comment)) format.decimals = *decimals;
  } else if (comment.starts_with("TYPE=")) {
    comment = skip_space(comment.substr(5));
    if (comment.starts_with("NON_PLATED")) {
      format.plating |= kPlatingNonPlated;
    } else if (comment.starts_with("PLATED")) {
      format.plating |= kPlatingPlated;
    }
  } else if (comment.starts_with("#@! ")) {
    comment = skip_space(comment.substr(4));
    if (!comment.starts_with("TF.FileFunction") && !comment.starts_with("TA.AperFunction")) return;
    // "NonPlated" is tested first because it contains "Plated".
    if (comment.find("NonPlated") != std::string_view::npos) {
      format.plating |= kPlatingNonPlated;
    } else if (comment.find("Plated") != std::string_view::npos) {
      format.plating |= kPlatingPlated;
    }
  }
}

}  // namespace

Unit unit_statement(std::string_view line) {
  // M71 and M72 are the metric and inch codes of older files, which may carry the zeros too ("M72,LZ").
  if (line == "INCH" || line.starts_with("INCH,") || line == "M72" || line.starts_with("M72,")) return Unit::Inch;
  if (line == "METRIC" || line.starts_with("METRIC,") || line == "M71" || line.starts_with("M71,")) return Unit::MM;
  return Unit::None;
}

bool is_tool_definition(std::string_view line) { return line.size() >= 2 && line[0] == 'T' && is_digit(line[1]); }

void read_drill_header_line(DrillFormat& format, std::string_view line) {
  if (Unit unit = unit_statement(line); unit != Unit::None) {
    format.unit = unit;
    read_unit_options(format, line);
  } else if (line == "LZ") {
    format.zero_mode = ZeroMode::Leading;
  } else if (line == "TZ") {
    format.zero_mode = ZeroMode::Trailing;
  } else if (line.starts_with(";")) {
    // The comment is passed without its ';', and read_comment skips any space before its prefixes.
    read_comment(format, line.substr(1));
  }
}

std::optional<std::string> strip_tool_parameters(std::string_view line) {
  if (!is_tool_definition(line)) return std::nullopt;
  size_t start = 1;
  while (start < line.size() && is_digit(line[start])) ++start;
  size_t end = start;
  // Each F or S may be followed by any number of digits, including none.
  while (end < line.size() && (line[end] == 'F' || line[end] == 'S')) {
    ++end;
    while (end < line.size() && is_digit(line[end])) ++end;
  }
  // "T01S55000F120C0.8" loses S55000F120 and gives "T01C0.8", while "T5F" gives "T5".
  if (end == start) return std::nullopt;
  std::string stripped(line.substr(0, start));
  stripped += line.substr(end);
  return stripped;
}

}  // namespace kestrow
