#include "gerber/stray_objects.h"

#include <algorithm>
#include <string_view>

#include "gerber/copy_state.h"
#include "gerber/drawing_state.h"
#include "layers/number_format.h"

namespace kestrow {

namespace {

// Coordinates are compared with this much room for the rounding of their conversion to millimetres.
constexpr double kSlack = 1e-6;

// The sides of `board` grown by (dx, dy) that `box` lies wholly beyond.
unsigned sides_beyond(const BoxMM& box, const BoxMM& board, double dx, double dy) {
  unsigned sides = 0;
  if (box.xmax < board.xmin - dx - kSlack) sides |= kOffLeft;
  if (box.xmin > board.xmax + dx + kSlack) sides |= kOffRight;
  if (box.ymax < board.ymin - dy - kSlack) sides |= kOffBelow;
  if (box.ymin > board.ymax + dy + kSlack) sides |= kOffAbove;
  return sides;
}

// The sides where `box` crosses out of `board` grown by (dx, dy); an axis with a negative room has nothing
// to reach.
unsigned sides_crossing(const BoxMM& box, const BoxMM& board, double dx, double dy) {
  unsigned sides = 0;
  if (dx >= 0 && box.xmin < board.xmin - dx - kSlack) sides |= kOffLeft;
  if (dx >= 0 && box.xmax > board.xmax + dx + kSlack) sides |= kOffRight;
  if (dy >= 0 && box.ymin < board.ymin - dy - kSlack) sides |= kOffBelow;
  if (dy >= 0 && box.ymax > board.ymax + dy + kSlack) sides |= kOffAbove;
  return sides;
}

void add_to(BoxMM& box, bool& any, const BoxMM& other) {
  if (!any) {
    box = other;
  } else {
    widen(box, other);
  }
  any = true;
}

void append_int(std::string& out, long value) {
  char digits[kNumberBuffer];
  out.append(digits, format_int(digits, value));
}

// Whether a statement of a region left out still matters after it: a mode or aperture it sets, an
// attribute or a comment; not its contour, its start and end, nor a bare operation code.
bool kept_from_region(std::string_view s) {
  if (s == "G36*" || s == "G37*") return false;
  if (s.starts_with('%') || s.starts_with('G')) return true;
  if (s.size() > 2 && s[0] == 'D') {
    size_t pos = 1;
    int32_t code = 0;
    read_int32(s, pos, code);
    return code >= 10;
  }
  return false;
}

}  // namespace

StrayObjects find_stray_objects(const LayerFile& layer, const BoardRoom& room) {
  StrayObjects stray;
  bool any_left_out = false;
  bool any_reaching = false;
  for_each_object(layer, [&](const GerberObject& object) {
    ++stray.objects;
    const unsigned beyond = sides_beyond(object.box, room.board, room.keep_x, room.keep_y);
    if (beyond != 0 && object.extent_known) {
      stray.left_out.push_back({object.first, object.last});
      stray.left_out_sides |= beyond;
      add_to(stray.left_out_box, any_left_out, object.box);
      return;
    }
    unsigned reach = sides_crossing(object.box, room.board, room.reach_x, room.reach_y);
    if (beyond != 0) reach |= beyond;  // an image of unknown size may reach anywhere from there
    if (reach == 0) return;
    ++stray.reaching;
    stray.reaching_sides |= reach;
    add_to(stray.reaching_box, any_reaching, object.box);
  });
  return stray;
}

void leave_out_objects(LayerFile& layer, const std::vector<StatementRange>& left_out) {
  if (left_out.empty()) return;
  LayerLines lines;
  lines.reserve(layer.lines.size() + left_out.size());
  const size_t body = std::min(layer.header_count, layer.lines.size());
  for (size_t i = 0; i < body; ++i) lines.push_back(layer.lines[i]);
  CopyState state = body_start_state(layer);  // as the statements read before any was left out
  auto range = left_out.begin();
  bool moved_away = false;  // statements were left out since the last one kept
  int owed_operation = 0;   // the modal operation code the next coordinate statement relies on
  for (size_t i = body; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    while (range != left_out.end() && range->last < i) ++range;
    const bool dropped = range != left_out.end() && range->first <= i && i <= range->last;
    if (!dropped && moved_away && s != "M02*") {
      // What follows starts from where the left-out statements ended, and may rely on the operation code
      // they left in force.
      std::string move = "X";
      append_int(move, state.drawing.point.x);
      move += 'Y';
      append_int(move, state.drawing.point.y);
      move += "D02*";
      lines.push_back({layer.keep(move)});
      owed_operation = state.operation == 1 || state.operation == 3 ? state.operation : 0;
      moved_away = false;
    }
    const StatementEffect effect = track_statement(state, s);
    if (dropped) {
      const size_t start = coordinate_start(s);
      if (start != std::string_view::npos) {
        // "G02X…" sets the mode for what follows even when its draw goes.
        if (start > 0 && s[0] == 'G') lines.push_back({layer.keep(std::string(s.substr(0, start)) + "*")});
      } else if (range->first != range->last && kept_from_region(s)) {
        lines.push_back(layer.lines[i]);
      }
      moved_away = true;
      continue;
    }
    if (owed_operation != 0 && effect.coordinate && !effect.has_d && s.ends_with('*')) {
      std::string owed(s.substr(0, s.size() - 1));
      owed += "D0";
      owed += static_cast<char>('0' + owed_operation);
      owed += '*';
      lines.push_back({layer.keep(owed)});
      owed_operation = 0;
      continue;
    }
    if (effect.coordinate || effect.sets_operation) owed_operation = 0;
    lines.push_back(layer.lines[i]);
  }
  layer.lines = std::move(lines);
}

std::string side_words(unsigned sides) {
  std::string words;
  auto add = [&](unsigned bit, const char* word) {
    if ((sides & bit) == 0) return;
    if (!words.empty()) words += " and ";
    words += word;
  };
  add(kOffBelow, "bottom");
  add(kOffAbove, "top");
  add(kOffLeft, "left");
  add(kOffRight, "right");
  return words;
}

}  // namespace kestrow
