#include "gerber/gerber_turn.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gerber/gerber_file.h"
#include "layers/number_format.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

struct TextPair {
  std::string x;
  std::string y;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A plain decimal number and nothing else ("45", "-0.5").
std::optional<double> literal_number(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  std::string s(text);
  for (char c : s) {
    if (!is_digit(c) && c != '.' && c != '-' && c != '+') return std::nullopt;
  }
  char* end = nullptr;
  double value = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An angle in degrees, as few digits as it needs (up to six decimals), within [0, 360).
std::string angle_text(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees += 360.0;
  std::string text = fixed_text(degrees, 6);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "360" ? "0" : text;
}

// A rotation parameter plus the angle: a number stays a number, an expression gets the angle added.
std::string rotated_parameter(std::string_view parameter, int degrees) {
  if (auto value = literal_number(parameter)) return angle_text(*value + degrees);
  return "(" + std::string(trimmed(parameter)) + ")+" + std::to_string(degrees);
}

// An expression with its sign turned: a number by its text, anything else in parentheses.
std::string negated_parameter(std::string_view parameter) {
  if (literal_number(parameter)) return negated_number(trimmed(parameter));
  return "-(" + std::string(trimmed(parameter)) + ")";
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The index of a primitive's rotation parameter among its parameters (the code not counted); -1 when the
// primitive is not known. Outlines have it last, whatever their vertex count.
int rotation_index(int code, size_t parameters) {
  switch (code) {
    case 2:
    case 20: return 6;
    case 21:
    case 22:
    case 5:
    case 7: return 5;
    case 6: return 8;
    case 4: return static_cast<int>(parameters) - 1;
    default: return -1;
  }
}

// One primitive of a macro body turned; false when it is not a standard primitive or lacks parameters.
bool turn_primitive(std::string_view primitive, int degrees, std::string& out) {
  std::string_view body = trimmed(primitive);
  // Comments, variable definitions and the empty piece after the last '*' stay as they are.
  if (body.empty() || body[0] == '$' || body[0] == '0') {
    out += primitive;
    return true;
  }
  std::vector<std::string> fields = split(body, ',');
  int code = 0;
  std::string_view code_text = trimmed(fields[0]);
  auto [end, error] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
  if (error != std::errc() || end != code_text.data() + code_text.size()) return false;
  size_t parameters = fields.size() - 1;
  if (code == 1) {
    // A circle turns by its centre (exposure, diameter, x, y): a rotation, when given, stays.
    if (parameters < 4) return false;
    TextPair centre;
    if (degrees == 90) centre = {negated_parameter(fields[4]), std::string(trimmed(fields[3]))};
    if (degrees == 180) centre = {negated_parameter(fields[3]), negated_parameter(fields[4])};
    if (degrees == 270) centre = {std::string(trimmed(fields[4])), negated_parameter(fields[3])};
    fields[3] = centre.x;
    fields[4] = centre.y;
  } else {
    int index = rotation_index(code, parameters);
    if (index < 0 || static_cast<size_t>(index) >= parameters) return false;
    fields[static_cast<size_t>(index) + 1] = rotated_parameter(fields[static_cast<size_t>(index) + 1], degrees);
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
  return true;
}

// A statement of the deprecated image transformations that leaves the image as it is: only such a one can be
// turned with the rest (an offset or mirror would have to be turned too, and the writers ignore them).
bool neutral_image_statement(std::string_view s) {
  if (s.starts_with("%AS")) return s.starts_with("%ASAXBY*");
  if (s.starts_with("%IR")) return s.starts_with("%IR0*");
  if (s.starts_with("%SF")) {
    auto a = s.find('A'), b = s.find('B');
    return a != std::string_view::npos && b != std::string_view::npos &&
           literal_number(s.substr(a + 1, b - a - 1)) == 1.0 &&
           literal_number(s.substr(b + 1, s.find('*') - b - 1)) == 1.0;
  }
  // %OF and %MI: every number zero.
  for (char c : s.substr(3)) {
    if (is_digit(c) && c != '0') return false;
  }
  return true;
}

bool is_image_statement(std::string_view s) {
  for (std::string_view code : {"%AS", "%IR", "%SF", "%OF", "%MI"}) {
    if (s.starts_with(code)) return true;
  }
  return false;
}

/// One word of a plain statement: its letter and the number after it.
struct Word {
  char letter;
  std::string_view value;
};

/// The walk over a layer's body: the current point (as the input wrote it), the quadrant mode and the shift
/// of the step-and-repeat block being turned; `words` is reused from statement to statement.
struct TurnWalk {
  std::vector<Word> words;
  int degrees = 90;
  // Views into the statements that set them: every statement of the layer stays in memory until the
  // turned text replaces the whole layer.
  std::string_view x = "0";
  std::string_view y = "0";
  bool single_quadrant = false;
  int64_t shift_x = 0;
  int64_t shift_y = 0;
  Unit unit = Unit::MM;
  int decimals = 6;
  std::string scratch;  // reused for the statements that are not written straight into the output
};

/// Bytes written through a pointer into room the caller made sure of: the plain statements, which are most of
/// a layer, are turned into a buffer on the stack this way and then appended to the layer's bytes at once.
struct RawText {
  char* at;

  void operator+=(char c) { *at++ = c; }
  void operator+=(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
};

// Appends `number`, or its negation: a sign moved, never a digit changed, and zero never negative.
template <class Out>
void append_number(Out& out, std::string_view number, bool negate) {
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  if (!negate) {
    out += number;
    return;
  }
  if (!number.empty() && number[0] == '-') {
    out += number.substr(1);
    return;
  }
  bool zero = true;
  for (char c : number) zero = zero && (c == '0' || c == '.');
  if (!zero) out += '-';
  out += number;
}

// Appends a turned coordinate moved by the block's shift; false when it leaves the 32-bit range.
template <class Out>
bool append_shifted(Out& out, std::string_view value, bool negate, int64_t shift) {
  if (shift == 0) {
    append_number(out, value, negate);
    return true;
  }
  if (!value.empty() && value[0] == '+') value.remove_prefix(1);
  int64_t v = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (error != std::errc() || end != value.data() + value.size()) return false;
  v = (negate ? -v : v) + shift;
  if (v > INT32_MAX || v < -static_cast<int64_t>(INT32_MAX)) return false;
  char digits[24];
  auto [last, ignored] = std::to_chars(digits, digits + sizeof digits, v);
  out += std::string_view(digits, static_cast<size_t>(last - digits));
  return true;
}

// Appends the pair (x, y) turned counterclockwise about the origin, after `first` and `second` (the
// letters of the pair), each moved by its shift; false when a value leaves the 32-bit range.
template <class Out>
bool append_turned_pair(Out& out, char first, char second, std::string_view x, std::string_view y, int degrees,
                        int64_t shift_x = 0, int64_t shift_y = 0) {
  std::string_view tx = degrees == 180 ? x : y;
  std::string_view ty = degrees == 180 ? y : x;
  out += first;
  if (!append_shifted(out, tx, degrees != 270, shift_x)) return false;
  out += second;
  return append_shifted(out, ty, degrees != 90, shift_y);
}

// A plain statement with its X, Y, I and J turned (X and Y both written when either is), appended to `out`;
// false when it holds a word this walk does not know or a coordinate leaves the 32-bit range.
template <class Out>
bool turn_plain_statement(std::string_view s, TurnWalk& walk, Out& out) {
  std::vector<Word>& words = walk.words;
  words.clear();
  size_t i = 0;
  while (i < s.size() && s[i] != '*') {
    char letter = s[i];
    if (letter < 'A' || letter > 'Z') return false;
    size_t start = ++i;
    while (i < s.size() && (is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    words.push_back({letter, s.substr(start, i - start)});
  }
  std::optional<std::string_view> x, y, ci, cj;
  for (const Word& w : words) {
    switch (w.letter) {
      case 'G': {
        int code = 0;
        std::from_chars(w.value.data(), w.value.data() + w.value.size(), code);
        if (code == 74) walk.single_quadrant = true;
        if (code == 75) walk.single_quadrant = false;
        break;
      }
      case 'D':
      case 'M': break;
      case 'X': x = w.value; break;
      case 'Y': y = w.value; break;
      case 'I': ci = w.value; break;
      case 'J': cj = w.value; break;
      default: return false;
    }
  }
  bool coordinates_written = false;
  for (const Word& w : words) {
    bool coordinate = w.letter == 'X' || w.letter == 'Y' || w.letter == 'I' || w.letter == 'J';
    if (!coordinate) {
      out += w.letter;
      out += w.value;
      continue;
    }
    if (coordinates_written) continue;
    coordinates_written = true;
    if (x || y) {
      if (x) walk.x = *x;
      if (y) walk.y = *y;
      if (!append_turned_pair(out, 'X', 'Y', walk.x, walk.y, walk.degrees, walk.shift_x, walk.shift_y)) {
        return false;
      }
    }
    if (ci || cj) {
      std::string_view i_text = ci ? *ci : "0";
      std::string_view j_text = cj ? *cj : "0";
      // Offsets without sign (single quadrant) only swap; the arc's quadrant follows from the end points.
      if (walk.single_quadrant) {
        bool half = walk.degrees == 180;
        out += 'I';
        append_number(out, half ? i_text : j_text, false);
        out += 'J';
        append_number(out, half ? j_text : i_text, false);
      } else {
        append_turned_pair(out, 'I', 'J', i_text, j_text, walk.degrees);
      }
    }
  }
  out += s.substr(i);
  return true;
}

// "%SRX<n>Y<m>I<i>J<j>*%" turned; the repeats then run the other way along an axis, so the block's contents
// move back by the whole row of steps to keep the steps positive.
bool turn_step_repeat(std::string_view s, TurnWalk& walk, std::string& out) {
  walk.shift_x = walk.shift_y = 0;
  if (s.starts_with("%SR*") || s == "%SR%") {
    out = s;
    return true;
  }
  long n = 1, m = 1;
  std::string step_i = "0", step_j = "0";
  size_t k = 3;
  while (k < s.size() && s[k] != '*') {
    char letter = s[k++];
    size_t start = k;
    while (k < s.size() && (is_digit(s[k]) || s[k] == '.')) ++k;
    std::string value(s.substr(start, k - start));
    if (value.empty()) return false;
    if (letter == 'X')
      n = std::atol(value.c_str());
    else if (letter == 'Y')
      m = std::atol(value.c_str());
    else if (letter == 'I')
      step_i = value;
    else if (letter == 'J')
      step_j = value;
    else
      return false;
  }
  double scale = power_of_ten(walk.decimals);
  auto back = [&](long count, const std::string& step) {
    return -std::llround(static_cast<double>(count - 1) * std::strtod(step.c_str(), nullptr) * scale);
  };
  if (walk.degrees == 180) {
    walk.shift_x = back(n, step_i);
    walk.shift_y = back(m, step_j);
  } else {
    if (walk.degrees == 90) walk.shift_x = back(m, step_j);
    if (walk.degrees == 270) walk.shift_y = back(n, step_i);
    std::swap(n, m);
    std::swap(step_i, step_j);
  }
  out = "%SRX" + std::to_string(n) + "Y" + std::to_string(m) + "I" + step_i + "J" + step_j + "*%";
  return true;
}

// An extended statement turned into `out`.
bool turn_extended_statement(std::string_view s, TurnWalk& walk, std::string& out) {
  out.clear();
  if (s.starts_with("%AM")) return turn_macro_statement(s, walk.degrees, out);
  if (s.starts_with("%AD")) return turn_aperture_statement(s, walk.degrees, out);
  if (s.starts_with("%SR")) return turn_step_repeat(s, walk, out);
  out = s;
  if (s.starts_with("%LM") && walk.degrees != 180) {
    // A mirror across one axis is, on the turned board, the mirror across the other.
    if (s.starts_with("%LMX*"))
      out[3] = 'Y';
    else if (s.starts_with("%LMY*"))
      out[3] = 'X';
  }
  return true;
}

// Room for `room` more bytes in the layer's new bytes, keeping the views of the first `turned` statements
// (which point into them) valid: when the room runs out, the bytes move into a larger block and those views
// move with them.
void make_room(FileBytes& bytes, LayerLines& lines, size_t turned, size_t room) {
  if (bytes.size() + room <= bytes.capacity()) return;
  FileBytes larger;
  larger.reserve(2 * bytes.capacity() + room);
  larger.append(bytes);
  for (size_t k = 0; k < turned; ++k) {
    const size_t at = static_cast<size_t>(lines[k].text.data() - bytes.data());
    lines[k].text = std::string_view(larger.data() + at, lines[k].text.size());
  }
  bytes.swap(larger);
}

}  // namespace

bool is_quarter_turn(int degrees) { return degrees == 90 || degrees == 180 || degrees == 270; }

bool turn_macro_statement(std::string_view statement, int degrees, std::string& turned) {
  turned.clear();
  if (!statement.starts_with("%AM") || !statement.ends_with("%")) return false;
  std::string_view inner = statement.substr(0, statement.size() - 1);
  size_t name_end = inner.find('*');
  if (name_end == std::string_view::npos) return false;
  turned.assign(inner.substr(0, name_end + 1));
  std::vector<std::string> primitives = split(inner.substr(name_end + 1), '*');
  for (size_t i = 0; i < primitives.size(); ++i) {
    if (i > 0) turned += '*';
    if (!turn_primitive(primitives[i], degrees, turned)) return false;
  }
  turned += '%';
  return true;
}

bool turn_aperture_statement(std::string_view statement, int degrees, std::string& turned) {
  turned.assign(statement);
  // "%ADD<number><template>[,<parameters>]*%"
  size_t k = 4;
  while (k < statement.size() && is_digit(statement[k])) ++k;
  size_t comma = statement.find(',', k);
  size_t star = statement.find('*', k);
  if (star == std::string_view::npos) return false;
  if (comma == std::string_view::npos || comma > star) return true;  // no parameters: nothing turns
  std::string_view name = statement.substr(k, comma - k);
  std::vector<std::string> values = split(statement.substr(comma + 1, star - comma - 1), 'X');
  if (name == "R" || name == "O") {
    if (values.size() < 2) return false;
    if (degrees != 180) std::swap(values[0], values[1]);
  } else if (name == "P") {
    if (values.size() < 2) return false;
    if (values.size() == 2) values.emplace_back("0");
    values[2] = rotated_parameter(values[2], degrees);
  } else {
    return true;  // a circle, or a macro (turned where it is defined)
  }
  turned.assign(statement.substr(0, comma + 1));
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) turned += 'X';
    turned += values[i];
  }
  turned += statement.substr(star);
  return true;
}

bool turn_gerber_layer(LayerFile& layer, int degrees) {
  TurnWalk walk;
  walk.degrees = degrees;
  walk.unit = gerber_unit(layer);
  walk.decimals = gerber_decimals_quiet(layer);
  // The turned layer is written whole into new bytes that replace the loaded ones, so that a turned board
  // holds its text once, not once as loaded and again as turned. A turn rarely adds more than a sign, or a
  // coordinate a statement left out.
  FileBytes turned;
  size_t total = 0;
  for (const LayerLine& line : layer.lines) total += line.text.size();
  turned.reserve(total + total / 4 + 4096);
  char line_buffer[512];
  for (size_t index = 0; index < layer.lines.size(); ++index) {
    LayerLine& line = layer.lines[index];
    const std::string_view s = line.text;
    const size_t start = turned.size();
    bool ok = true;
    // The most a plain statement can grow to: the coordinate it leaves out (the current point's), a sign on
    // each of the four, an offset it leaves out ("0"), and shifted coordinates of up to 11 characters.
    const size_t most = s.size() + walk.x.size() + walk.y.size() + 48;
    if (s.starts_with("G04") || (s.starts_with("G4") && (s.size() < 3 || !is_digit(s[2])))) {
      make_room(turned, layer.lines, index, s.size());
      turned += s;
    } else if (s.starts_with('%')) {
      ok = !is_image_statement(s) || neutral_image_statement(s);
      ok = ok && turn_extended_statement(s, walk, walk.scratch);
      make_room(turned, layer.lines, index, walk.scratch.size());
      turned += walk.scratch;
    } else if (most <= sizeof line_buffer) {
      RawText out{line_buffer};
      ok = turn_plain_statement(s, walk, out);
      make_room(turned, layer.lines, index, static_cast<size_t>(out.at - line_buffer));
      turned.append(line_buffer, static_cast<size_t>(out.at - line_buffer));
    } else {
      walk.scratch.clear();
      ok = turn_plain_statement(s, walk, walk.scratch);
      make_room(turned, layer.lines, index, walk.scratch.size());
      turned += walk.scratch;
    }
    if (!ok) {
      report(Error, "Statement '%.40s' cannot be turned, file '%s'.", std::string(s).c_str(), layer.name.c_str());
      return false;
    }
    line.text = std::string_view(turned.data() + start, turned.size() - start);
  }
  layer.source.swap(turned);
  return true;
}

}  // namespace kestrow
