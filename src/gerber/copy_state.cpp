/*
 * Follows the plotter state statement by statement and plans what a panel copy of a layer body
 * must write before the body. track_statement reads a statement's leading D or G code, passes the
 * rest to interpret_statement for the aperture, mode and coordinates, and reports the effect;
 * body_start_state runs it over the header. plan_copy_prelude replays the body from that start
 * state and marks each differing part of the state as used or set, whichever comes first. It
 * writes statements only for the parts used first, plus a move and a rewritten first coordinate
 * statement, so the copy begins at the body's own point.
 */
#include "gerber/copy_state.h"

#include <algorithm>

#include "layers/number_format.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// The number after the first `letter` of `text`, if there is one followed by a digit or sign.
bool number_after(std::string_view text, char letter, int32_t& value) {
  size_t pos = text.find(letter);
  if (pos == std::string_view::npos) return false;
  // Skips the letter; read_int32 reads no digits as 0, and its fit result is not passed on.
  ++pos;
  read_int32(text, pos, value);
  return true;
}

void append_int(std::string& out, long value) {
  char digits[kNumberBuffer];
  // The second argument of append is a length, so format_int's result serves as the count of
  // characters it put in the buffer.
  out.append(digits, format_int(digits, value));
}

// The statement with the coordinates it leaves out written in (from `p`) and, when `operation` is not 0, the
// D code it relies on: "Y5D01*" with p = (3, 4) becomes "X3Y5D01*".
std::string complete_statement(std::string_view s, FilePoint p, bool add_x, bool add_y, int operation) {
  // Everything before the first X or Y, such as a leading "G01", is kept as the prefix; with no X
  // or Y, start is the statement's length and the whole statement is the prefix.
  const size_t start = std::min(s.find_first_of("XY"), s.size());
  std::string out(s.substr(0, start));
  size_t pos = start;
  if (add_x) {
    out += 'X';
    append_int(out, p.x);
  } else if (pos < s.size() && s[pos] == 'X') {
    size_t end = pos + 1;
    int32_t ignored = 0;
    read_int32(s, end, ignored);
    out.append(s.substr(pos, end - pos));
    pos = end;
  }
  if (add_y) {
    out += 'Y';
    append_int(out, p.y);
  }
  std::string_view rest = s.substr(pos);
  // The trailing '*' is dropped so the D code comes last: "X5Y0*" with operation 1 becomes
  // "X5Y0D01*"; the code is written as "D0" and one digit.
  if (operation != 0) {
    if (rest.ends_with('*')) rest.remove_suffix(1);
    out.append(rest);
    out += "D0";
    out += static_cast<char>('0' + operation);
    out += '*';
  } else {
    out.append(rest);
  }
  return out;
}

// Whether the body uses one part of the state before it sets it itself.
enum class Need { Open, Used, Set };

// Open means undecided; the first use or set turns it into Used or Set and later calls leave it
// alone, so the body's earliest event decides whether the prelude must restate that part.
void use(Need& need) {
  if (need == Need::Open) need = Need::Used;
}
void set(Need& need) {
  if (need == Need::Open) need = Need::Set;
}
}  // namespace

StatementEffect track_statement(CopyState& state, std::string_view s) {
  StatementEffect e;
  // A %LP statement carries nothing else tracked here, so it returns before any D, G or coordinate
  // parsing; the polarity letter is the character right after "%LP".
  if (s.starts_with("%LP") && s.size() > 3) {
    state.polarity = s[3];
    e.sets_polarity = true;
    return e;
  }
  std::string_view rest = s;
  // "G54D10*" is the old way of writing an aperture selection.
  if ((rest.starts_with("G54D") || rest.starts_with("G55D"))) rest.remove_prefix(3);
  if (rest.size() > 1 && rest[0] == 'D' && is_digit(rest[1])) {
    size_t pos = 1;
    int32_t code = 0;
    read_int32(rest, pos, code);
    // Codes of 10 and up select an aperture, which interpret_statement below stores in
    // state.drawing; 1 to 3 set the modal operation here; other codes below 10 change neither.
    if (code >= 10) {
      e.sets_aperture = true;
    } else if (code >= 1 && code <= 3) {
      e.sets_operation = true;
      state.operation = code;
    }
  } else if (rest.size() > 1 && rest[0] == 'G' && is_digit(rest[1])) {
    size_t pos = 1;
    int32_t code = 0;
    read_int32(rest, pos, code);
    // interpret_statement below stores the new mode itself; quadrant and region are kept here
    // because DrawingState does not hold them.
    if (interpolation_of_g_code(code)) e.sets_interpolation = true;
    if (code == 74 || code == 75) {
      e.sets_quadrant = true;
      state.quadrant = code;
    }
    if (code == 36) state.region = true;
    if (code == 37) state.region = false;
  }
  FilePoint next;
  // A statement without coordinates ends here with the point unmoved, though interpret_statement
  // has already applied its aperture or mode.
  if (!interpret_statement(state.drawing, rest, next)) return e;
  e.coordinate = true;
  e.next = next;
  // Only the part from the first X or Y is searched, so the aperture code in "D12X1Y1D01*" is not
  // taken as the operation.
  std::string_view coordinates = rest.substr(std::min(rest.find_first_of("XY"), rest.size()));
  e.has_x = coordinates.find('X') != std::string_view::npos;
  e.has_y = coordinates.find('Y') != std::string_view::npos;
  int32_t code = 0;
  e.has_d = number_after(coordinates, 'D', code);
  // Without a D of its own a coordinate statement repeats the modal one, as "Y40*" after "X30D01*"
  // draws.
  if (e.has_d) state.operation = code;
  e.operation = state.operation;
  // The point moves only after the effect has captured next, as interpret_statement leaves the
  // move to its caller.
  state.drawing.point = next;
  return e;
}

void take_bare_operation(StatementEffect& effect, const CopyState& state, FilePoint at) {
  // Only a bare D01 or D03 qualifies; a bare D02 changes the mode and places nothing, and a
  // statement with coordinates already describes itself.
  if (effect.coordinate || !effect.sets_operation || (state.operation != 1 && state.operation != 3)) return;
  effect.coordinate = true;
  effect.next = at;
  effect.operation = state.operation;
}

CopyState body_start_state(const LayerFile& layer) {
  CopyState state;
  state.drawing = start_drawing_state(layer);
  for (size_t i = 0; i < layer.header_count && i < layer.lines.size(); ++i) track_statement(state, layer.lines[i].text);
  return state;
}

CopyPrelude plan_copy_prelude(const LayerFile& layer, const CopyState& start, const CopyState& output) {
  // Only what differs can need saying again; what is not set at the body's start cannot be restored.
  Need aperture =
      start.drawing.aperture != 0 && start.drawing.aperture != output.drawing.aperture ? Need::Open : Need::Set;
  Need interpolation = start.drawing.interpolation != output.drawing.interpolation ? Need::Open : Need::Set;
  Need quadrant = start.quadrant != 0 && start.quadrant != output.quadrant ? Need::Open : Need::Set;
  Need polarity = start.polarity != output.polarity ? Need::Open : Need::Set;

  CopyPrelude prelude;
  // lines.size() means that no coordinate statement has been found yet, both during the loop and
  // in the result.
  prelude.first_coordinate = layer.lines.size();
  CopyState state = start;
  bool operation_said = false;  // a standalone D01/D02/D03 before the first coordinate statement
  int first_operation_before = 0;
  StatementEffect first;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    const int operation_before = state.operation;
    const bool region_before = state.region;
    StatementEffect e = track_statement(state, s);
    // Sets are applied before uses, so a statement that sets the mode and draws with it, such as
    // "G03X6Y3I1J0D01*", counts as setting it.
    if (e.sets_aperture) set(aperture);
    if (e.sets_interpolation) set(interpolation);
    if (e.sets_quadrant) set(quadrant);
    if (e.sets_polarity) set(polarity);
    if (e.sets_operation && prelude.first_coordinate == layer.lines.size()) operation_said = true;
    // Opening a region with G36 fills with the polarity in force, so it uses polarity before any
    // draw.
    if (state.region && !region_before) use(polarity);
    if (e.coordinate) {
      if (e.operation == 1) {
        // Inside a region a draw traces the contour and takes no aperture; a move (D02) uses none
        // of the four parts.
        if (!state.region) use(aperture);
        use(interpolation);
        if (is_arc(state.drawing.interpolation)) use(quadrant);
        use(polarity);
      } else if (e.operation == 3) {
        use(aperture);
        use(polarity);
      }
      if (prelude.first_coordinate == layer.lines.size()) {
        prelude.first_coordinate = i;
        first = e;
        first_operation_before = operation_before;
      }
    }
    const bool open =
        aperture == Need::Open || interpolation == Need::Open || quadrant == Need::Open || polarity == Need::Open;
    if (prelude.first_coordinate != layer.lines.size() && !open) break;
  }

  // Parts still Open were never used before being set, so they need nothing.
  if (polarity == Need::Used) prelude.statements.push_back(std::string("%LP") + start.polarity + "*%");
  if (quadrant == Need::Used) prelude.statements.push_back(start.quadrant == 74 ? "G74*" : "G75*");
  if (interpolation == Need::Used) {
    prelude.statements.push_back(std::string(interpolation_statement(start.drawing.interpolation)));
  }
  if (aperture == Need::Used) {
    std::string select = "D";
    append_int(select, start.drawing.aperture);
    prelude.statements.push_back(select + "*");
  }
  if (prelude.first_coordinate == layer.lines.size()) return prelude;

  // The first coordinate statement: a draw starts where the body starts, and a coordinate it leaves out is
  // the body's, not the one an earlier copy ended on.
  const FilePoint p = start.drawing.point;
  int output_operation = output.operation;
  // A draw strokes from the current point, so when an earlier copy left the pen elsewhere a move
  // to the body's start comes first: output at (9, 9) and start (0, 0) give "X0Y0D02*", after
  // which the output's mode is D02.
  if (first.operation == 1 && (output.drawing.point.x != p.x || output.drawing.point.y != p.y)) {
    std::string move = "X";
    append_int(move, p.x);
    move += 'Y';
    append_int(move, p.y);
    prelude.statements.push_back(move + "D02*");
    output_operation = 2;
  }
  // A bare D code in the body before the first coordinate statement is copied too, so the output's
  // mode then matches first_operation_before and no D code is added.
  if (operation_said) output_operation = first_operation_before;
  // A D code is added only when the first statement relies on the modal one and the output's
  // differs: after the inserted move, "X5Y0*" under D01 becomes "X5Y0D01*".
  const int add_operation = !first.has_d && first_operation_before != 0 && first_operation_before != output_operation
                                ? first_operation_before
                                : 0;
  // Missing coordinates come from the body's start point, since the output's point may belong to
  // another copy: "X30D01*" from (10, 20) becomes "X30Y20D01*".
  if (!first.has_x || !first.has_y || add_operation != 0) {
    prelude.first_rewritten =
        complete_statement(layer.lines[prelude.first_coordinate].text, p, !first.has_x, !first.has_y, add_operation);
  }
  return prelude;
}

}  // namespace kestrow
