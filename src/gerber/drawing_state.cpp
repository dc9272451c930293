#include "gerber/drawing_state.h"

#include <limits>

#include "gerber/gerber_file.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// Reads the number at `pos` as read_int32 does, ignoring whether it fitted.
int32_t number_at(std::string_view text, size_t& pos) {
  int32_t value = 0;
  read_int32(text, pos, value);
  return value;
}

}  // namespace

int32_t offset_after(std::string_view s, char letter) {
  int32_t value = 0;
  size_t pos = s.find(letter);
  if (pos != std::string_view::npos) read_int32(s, ++pos, value);
  return value;
}

bool read_int32(std::string_view text, size_t& pos, int32_t& value) {
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range, so no digit count can overflow.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[pos] - '0');
    ++pos;
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<int32_t>::max()) {
    value = std::numeric_limits<int32_t>::max();
    return false;
  }
  if (signed_value < std::numeric_limits<int32_t>::min()) {
    value = std::numeric_limits<int32_t>::min();
    return false;
  }
  value = static_cast<int32_t>(signed_value);
  return true;
}

std::optional<Interpolation> interpolation_of_g_code(int32_t code) {
  switch (code) {
    case 1: return Interpolation::Linear;
    case 2: return Interpolation::Clockwise;
    case 3: return Interpolation::CounterClockwise;
    default: return std::nullopt;
  }
}

std::string_view interpolation_statement(Interpolation mode) {
  switch (mode) {
    case Interpolation::Clockwise: return "G02*";
    case Interpolation::CounterClockwise: return "G03*";
    case Interpolation::Linear: break;
  }
  return "G01*";
}

DrawingState start_drawing_state(const LayerFile& layer) {
  DrawingState state;
  state.interpolation = initial_interpolation(layer);
  return state;
}

bool interpret_statement(DrawingState& state, std::string_view s, FilePoint& next) {
  // "G54D10*" is the old way of writing an aperture selection.
  if (s.starts_with("G54D") || s.starts_with("G55D")) s.remove_prefix(3);
  size_t pos = 0;
  if (pos < s.size() && s[pos] == 'D') {
    ++pos;
    int32_t code = number_at(s, pos);
    if (code < 10) {
      state.draw = code == 1;
    } else {
      state.aperture = code;
    }
  }
  if (pos < s.size() && s[pos] == 'G') {
    ++pos;
    int32_t code = number_at(s, pos);
    if (const std::optional<Interpolation> mode = interpolation_of_g_code(code)) state.interpolation = *mode;
    if (code == 4) return false;  // a comment may hold any letters
  }
  if (pos >= s.size() || (s[pos] != 'X' && s[pos] != 'Y')) return false;
  next = state.point;
  // The first X, Y and D of the rest, in one look along it: every statement of a layer comes here.
  bool x = false, y = false, d = false;
  while (pos < s.size()) {
    const char letter = s[pos++];
    if (letter == 'X' && !x) {
      next.x = number_at(s, pos);
      x = true;
    } else if (letter == 'Y' && !y) {
      next.y = number_at(s, pos);
      y = true;
    } else if (letter == 'D' && !d) {
      state.draw = number_at(s, pos) == 1;
      d = true;
    }
  }
  return true;
}

bool is_axis_parallel_draw(const DrawingState& state, FilePoint next) {
  return state.draw && state.interpolation == Interpolation::Linear &&
         (next.x == state.point.x || next.y == state.point.y);
}

bool is_g_code_statement(std::string_view s) {
  if (s.empty() || s[0] != 'G') return false;
  size_t pos = 1;
  int32_t code = 0;
  read_int32(s, pos, code);
  return code != 4;
}

size_t coordinate_start(std::string_view s) {
  size_t pos = 0;
  if (!s.empty() && s[0] == 'G') {
    if (!is_g_code_statement(s)) return std::string_view::npos;
    pos = 1;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
  }
  return pos < s.size() && (s[pos] == 'X' || s[pos] == 'Y') ? pos : std::string_view::npos;
}

bool statement_numbers_fit(std::string_view s) {
  if (s.starts_with("%ADD")) {
    size_t pos = 4;
    int32_t code = 0;
    return read_int32(s, pos, code);
  }
  if (s.empty() || s[0] == '%') return true;
  size_t pos = 0;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c < 'A' || c > 'Z') continue;
    // Nine digits always fit: only a longer number, or the G code that may open a comment, is read.
    size_t end = pos;
    if (end < s.size() && (s[end] == '+' || s[end] == '-')) ++end;
    const size_t digits = end;
    while (end < s.size() && is_digit(s[end])) ++end;
    const bool leading_g = c == 'G' && pos == 1;
    if (end - digits > 9 || leading_g) {
      int32_t value = 0;
      if (!read_int32(s, pos, value)) return false;
      if (leading_g && value == 4) return true;  // the rest is comment text
    }
    pos = end;
  }
  return true;
}

}  // namespace kestrow
