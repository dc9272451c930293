#include "gerber/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "layers/number_format.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

namespace {

void append_int(std::string& out, long value) {
  char digits[kNumberBuffer];
  out.append(digits, format_int(digits, value));
}

// Nearest multiple of t, halves away from zero; a result beyond the 32-bit range steps back by t.
long snap_value(int32_t v, int64_t t) {
  int64_t m = std::llabs(int64_t{v}) + t / 2;
  int64_t r = m - m % t;
  if (r > std::numeric_limits<int32_t>::max()) r -= t;
  return static_cast<long>(v < 0 ? -r : r);
}

// Rebuilds `s` into `out` with every X, Y, I and J value snapped to t; false when nothing was rewritten.
bool snap_statement(std::string_view s, int64_t t, std::string& out) {
  out.clear();
  bool rewritten = false;
  size_t pos = 0;
  while (pos < s.size()) {
    char c = s[pos++];
    out += c;
    if (c == 'X' || c == 'Y' || c == 'I' || c == 'J') {
      int32_t v = 0;
      read_int32(s, pos, v);
      append_int(out, snap_value(v, t));
      rewritten = true;
    }
  }
  return rewritten;
}

// Rebuilds a coordinate statement with the point `n`: the number after every X and Y is replaced, and an X or
// Y the statement leaves out is written in when `add_x` or `add_y` asks for it.
std::string rebuild_with_point(std::string_view s, FilePoint n, bool add_x, bool add_y) {
  std::string out;
  out.reserve(s.size() + 24);
  size_t pos = 0;
  bool first_coordinate = true;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == 'Y' && first_coordinate && add_x) {
      out += 'X';
      append_int(out, n.x);
    }
    out += c;
    if (c != 'X' && c != 'Y') continue;
    first_coordinate = false;
    int32_t ignored = 0;
    read_int32(s, pos, ignored);
    append_int(out, c == 'X' ? n.x : n.y);
    if (c == 'X' && add_y) {
      out += 'Y';
      append_int(out, n.y);
    }
  }
  return out;
}

bool has_letter(std::string_view s, char letter) { return s.find(letter) != std::string_view::npos; }

// The D number of a coordinate statement (its last "D" followed by a digit), or -1 when there is none.
int32_t last_d_number(std::string_view s) {
  size_t d = s.rfind('D');
  if (d == std::string_view::npos || d + 1 >= s.size() || !is_digit(s[d + 1])) return -1;
  size_t pos = d + 1;
  int32_t code = 0;
  read_int32(s, pos, code);
  return code;
}

// The statement with `code` (e.g. "D02*") in place of its closing "*"; a file's last statement may have
// none, and then nothing of it is lost.
std::string with_d_code(std::string_view s, std::string_view code) {
  if (s.ends_with('*')) s.remove_suffix(1);
  std::string out(s);
  out += code;
  return out;
}

bool intervals_meet(int32_t a, int32_t b, int32_t lo, int32_t hi) {
  return std::min(a, b) <= hi && std::max(a, b) >= lo;
}

// What a draw is to one merged segment.
enum class Meet { None, Extended, Exact, Covered };

// One segment against the draw p -> n along one axis (the coordinates along it: p, n, s.lo, s.hi).
// Stretches n to the segment's far end when the draw starts at one of its ends; otherwise tells whether the
// draw is exactly the segment or lies on it without being it.
Meet match_along(int32_t p, int32_t& n, int32_t lo, int32_t hi, uint8_t& used, bool may_stretch) {
  if (!may_stretch && lo != hi) return intervals_meet(p, n, lo, hi) ? Meet::Covered : Meet::None;
  if (p == lo && n != hi && used == 0) {
    n = hi;
    used = 1;
    return Meet::Extended;
  }
  if (p == hi && n != lo && used == 0) {
    n = lo;
    used = 1;
    return Meet::Extended;
  }
  if ((p == lo && n == hi) || (p == hi && n == lo)) {
    // A draw that is the whole run draws it: a later piece starting at an end must not draw it again.
    used = 1;
    return Meet::Exact;
  }
  return intervals_meet(p, n, lo, hi) ? Meet::Covered : Meet::None;
}

// The segments of a list grouped by the line they lie on: for each aperture, the horizontal ones by their Y
// and the vertical ones by their X (a zero-length segment is on both lines through its point). Two segments
// can only merge, and a draw can only meet a segment, when they share such a line, so the passes below visit
// the segments of one or two lines instead of the whole list, in list order, which is the order the whole
// list would be visited in. The work then grows with the list times the pieces that stay apart on one line
// (few in an outline), not with the square of the list.
class SegmentLines {
 public:
  explicit SegmentLines(const std::vector<ProfileSegment>& segments) {
    std::vector<Key> keys;
    keys.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
      const ProfileSegment& s = segments[i];
      if (s.y1 == s.y2) keys.push_back(Key{false, s.aperture, s.y1, i});
      if (s.x1 == s.x2) keys.push_back(Key{true, s.aperture, s.x1, i});
    }
    std::sort(keys.begin(), keys.end());
    keys_.reserve(keys.size());
    indices_.reserve(keys.size());
    for (const Key& k : keys) {
      keys_.push_back(Key{k.vertical, k.aperture, k.coordinate, 0});
      indices_.push_back(k.index);
    }
  }

  /// The list indices of the segments on one line, ascending.
  std::span<const size_t> line(bool vertical, int32_t aperture, int32_t coordinate) const {
    const Key key{vertical, aperture, coordinate, 0};
    auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key);
    return std::span<const size_t>(indices_).subspan(static_cast<size_t>(first - keys_.begin()),
                                                     static_cast<size_t>(last - first));
  }

 private:
  struct Key {
    bool vertical;
    int32_t aperture;
    int32_t coordinate;
    size_t index;  // only while sorting; 0 in keys_
    auto operator<=>(const Key&) const = default;
  };
  std::vector<Key> keys_;        // sorted, the index cleared
  std::vector<size_t> indices_;  // the list index of each key
};

// Visits, in ascending order and once each, the indices of two ascending runs.
template <typename Visit>
void visit_in_order(std::span<const size_t> a, std::span<const size_t> b, Visit visit) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    size_t next = 0;
    if (j == b.size() || (i < a.size() && a[i] < b[j])) {
      next = a[i++];
    } else if (i == a.size() || b[j] < a[i]) {
      next = b[j++];
    } else {
      next = a[i++];
      ++j;
    }
    visit(next);
  }
}

// Merge pass: extends each unmarked segment over every later-or-earlier one of its line and aperture that
// it overlaps or touches, marking those; a later segment sees the extensions made by earlier ones. Returns
// how many were merged away and removes them.
size_t merge_segments(std::vector<ProfileSegment>& segments) {
  const SegmentLines lines(segments);
  for (size_t n = 0; n < segments.size(); ++n) {
    ProfileSegment& i = segments[n];
    if (i.mark != 0) continue;
    // A segment only ever loses one of its two directions, and keeps its line in the other, so the lines it
    // lies on now hold every segment it can still meet.
    const auto horizontal = i.y1 == i.y2 ? lines.line(false, i.aperture, i.y1) : std::span<const size_t>();
    const auto vertical = i.x1 == i.x2 ? lines.line(true, i.aperture, i.x1) : std::span<const size_t>();
    visit_in_order(horizontal, vertical, [&](size_t m) {
      ProfileSegment& j = segments[m];
      if (m == n || j.mark != 0 || i.aperture != j.aperture) return;
      if (i.y1 == i.y2 && j.y1 == j.y2 && i.y1 == j.y1 && i.x2 >= j.x1 && j.x2 >= i.x1) {
        i.x1 = std::min(i.x1, j.x1);
        i.x2 = std::max(i.x2, j.x2);
        j.mark = 1;
      }
      if (i.x1 == i.x2 && j.x1 == j.x2 && i.x1 == j.x1 && i.y2 >= j.y1 && j.y2 >= i.y1) {
        i.y1 = std::min(i.y1, j.y1);
        i.y2 = std::max(i.y2, j.y2);
        j.mark = 1;
      }
    });
  }
  auto merged = std::remove_if(segments.begin(), segments.end(), [](const ProfileSegment& s) { return s.mark; });
  size_t count = static_cast<size_t>(segments.end() - merged);
  segments.erase(merged, segments.end());
  return count;
}

// The first index of an ascending run that is at least `from`, or npos.
size_t first_from(std::span<const size_t> run, size_t from) {
  auto it = std::lower_bound(run.begin(), run.end(), from);
  return it == run.end() ? std::string_view::npos : *it;
}

// A covered draw that ends on an end of its merged segment: if no draw starts at an end of that segment, this
// one draws it, from a move to the segment's other end.
struct Fallback {
  size_t statement = std::string_view::npos;
  FilePoint far;  // the segment's other end
};

// Per merged segment: whether a draw of the body draws it whole, and the draw that can when none does.
struct SegmentDrawing {
  std::vector<uint8_t> used;   // a draw was stretched over it
  std::vector<uint8_t> drawn;  // stretched over it or exactly it
  std::vector<Fallback> fallback;
};

// The other end of the segment along one axis when `n` is one of its ends.
bool other_end(int32_t n, int32_t lo, int32_t hi, int32_t& far) {
  if (n != lo && n != hi) return false;
  far = n == lo ? hi : lo;
  return true;
}

// Matches the draw p -> n of statement `index` against the merged segments of its aperture in list order; a
// change of n made for one segment is in force for the segments after it, so the lines to look at are found
// again after each.
void match_draw(const std::vector<ProfileSegment>& segments, SegmentDrawing& drawing, const SegmentLines& lines,
                int32_t aperture, size_t index, FilePoint p, FilePoint& n, bool may_stretch, bool& extended,
                bool& covered) {
  for (size_t from = 0;;) {
    size_t k = std::string_view::npos;
    if (p.y == n.y) k = first_from(lines.line(false, aperture, n.y), from);
    if (p.x == n.x) k = std::min(k, first_from(lines.line(true, aperture, n.x), from));
    if (k == std::string_view::npos) return;
    const ProfileSegment& seg = segments[k];
    Meet meet = Meet::None;
    FilePoint far = n;
    bool ends_on_end = false;
    if (p.y == n.y && seg.y1 == seg.y2 && seg.y1 == n.y) {
      ends_on_end = other_end(n.x, seg.x1, seg.x2, far.x);
      meet = match_along(p.x, n.x, seg.x1, seg.x2, drawing.used[k], may_stretch);
    } else if (p.x == n.x && seg.x1 == seg.x2 && seg.x1 == n.x) {
      ends_on_end = other_end(n.y, seg.y1, seg.y2, far.y);
      meet = match_along(p.y, n.y, seg.y1, seg.y2, drawing.used[k], may_stretch);
    }
    if (meet == Meet::Extended || meet == Meet::Exact) drawing.drawn[k] = 1;
    extended = extended || meet == Meet::Extended;
    if (meet == Meet::Covered) {
      covered = true;
      if (ends_on_end && drawing.fallback[k].statement == std::string_view::npos) drawing.fallback[k] = {index, far};
    }
    from = k + 1;
  }
}

// The statement with an explicit D01 when it relies on the modal one.
std::string as_draw(std::string_view s) { return last_d_number(s) < 0 ? with_d_code(s, "D01*") : std::string(s); }

// Whether the straight draw a -> b lies on one merged segment of its aperture.
bool on_merged_run(const std::vector<ProfileSegment>& segments, const SegmentLines& lines, int32_t aperture,
                   FilePoint a, FilePoint b) {
  auto within = [&](bool vertical, int32_t coordinate, int32_t from, int32_t to) {
    for (size_t k : lines.line(vertical, aperture, coordinate)) {
      const ProfileSegment& s = segments[k];
      const int32_t lo = vertical ? s.y1 : s.x1;
      const int32_t hi = vertical ? s.y2 : s.x2;
      if (lo <= std::min(from, to) && std::max(from, to) <= hi) return true;
    }
    return false;
  };
  return (a.y == b.y && within(false, a.y, a.x, b.x)) || (a.x == b.x && within(true, a.x, a.y, b.y));
}

// A move written in before statement `index`; the statement itself then draws with an explicit D01.
struct MoveBefore {
  size_t index;
  FilePoint to;
};

std::string move_to(FilePoint p) {
  std::string move = "X";
  append_int(move, p.x);
  move += 'Y';
  append_int(move, p.y);
  return move + "D02*";
}

// Writes the moves in; a statement given a move draws as `redraw` says (its text then, or as it is now).
void insert_moves(LayerFile& profile, std::vector<MoveBefore> moves, const std::vector<std::string_view>& redraw) {
  if (moves.empty()) return;
  std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  LayerLines lines;
  lines.reserve(profile.lines.size() + moves.size());
  size_t next = 0;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    // One statement can end on the ends of two segments (a corner): one move is all it can take.
    const bool moved = next < moves.size() && moves[next].index == i;
    if (moved) lines.push_back(LayerLine{profile.keep(move_to(moves[next].to))});
    while (next < moves.size() && moves[next].index == i) ++next;
    std::string_view s = profile.lines[i].text;
    if (moved && !redraw[i].empty()) s = redraw[i];
    lines.push_back(moved ? LayerLine{profile.keep(as_draw(s))} : profile.lines[i]);
  }
  profile.lines = std::move(lines);
}

// Rewrite pass: every draw that starts at an end of a merged segment is stretched to cover it; every other
// draw on a merged segment becomes a move; a segment that no draw starts at an end of is then drawn by a draw
// that ends on one of its ends, from a move to its other end. A stretched draw leaves the pen further along
// its run than the body did: a draw after it that does not go on along that run gets a move back to where the
// body had the pen.
void rewrite_merged(LayerFile& profile, const std::vector<ProfileSegment>& segments) {
  const SegmentLines lines(segments);
  SegmentDrawing drawing{std::vector<uint8_t>(segments.size(), 0), std::vector<uint8_t>(segments.size(), 0),
                         std::vector<Fallback>(segments.size())};
  std::vector<std::string_view> original(profile.lines.size());
  for (size_t i = 0; i < profile.lines.size(); ++i) original[i] = profile.lines[i].text;
  std::vector<MoveBefore> moves;
  std::vector<std::string_view> redraw(profile.lines.size());
  DrawingState state = start_drawing_state(profile);
  FilePoint body_point = state.point;  // where the body as written has the pen
  // D codes are modal: once a covered draw has become a move, the next coordinate statement that relied on
  // the draw mode gets an explicit "D01".
  bool restore_draw = false;
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    std::string_view s = profile.lines[i].text;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    const FilePoint reached = next;
    const bool has_d = s.find('D') != std::string_view::npos;
    if (has_d) restore_draw = false;
    // Going on along the run from further along it is what the merge does with the pieces of a run.
    const bool goes_on = state.interpolation == Interpolation::Linear &&
                         ((body_point.y == reached.y && state.point.y == reached.y) ||
                          (body_point.x == reached.x && state.point.x == reached.x)) &&
                         on_merged_run(segments, lines, state.aperture, body_point, reached);
    if (state.draw && (state.point.x != body_point.x || state.point.y != body_point.y) && !goes_on) {
      moves.push_back(MoveBefore{i, body_point});
      state.point = body_point;
    }
    // A dot the body draws adds nothing to a run it lies on; stretched, it would draw the run a second time
    // where another piece draws it too. An outline of tiny strokes, thinned by the joins to a point every few
    // strokes, is full of them, and its doubled runs left the contour open.
    const bool dot = body_point == reached;
    body_point = reached;
    if (is_axis_parallel_draw(state, next)) {
      bool extended = false;
      bool covered = false;
      match_draw(segments, drawing, lines, state.aperture, i, state.point, next, !dot, extended, covered);
      if (extended) {
        profile.lines[i].text = profile.keep(with_point(s, next, reached));
        s = profile.lines[i].text;
      } else if (covered) {
        profile.lines[i].text = profile.keep(draw_to_move(s));
        restore_draw = true;
        state.point = next;
        continue;
      }
    }
    if (restore_draw && !has_d && state.draw) {
      profile.lines[i].text = profile.keep(with_d_code(s, "D01*"));
      restore_draw = false;
    }
    state.point = next;
  }
  for (size_t k = 0; k < segments.size(); ++k) {
    const Fallback& f = drawing.fallback[k];
    if (drawing.drawn[k] == 0 && f.statement != std::string_view::npos) {
      moves.push_back(MoveBefore{f.statement, f.far});
      redraw[f.statement] = original[f.statement];
    }
  }
  insert_moves(profile, std::move(moves), redraw);
}

}  // namespace

std::string with_point(std::string_view s, FilePoint n, FilePoint reached) {
  return rebuild_with_point(s, n, !has_letter(s, 'X') && n.x != reached.x, !has_letter(s, 'Y') && n.y != reached.y);
}

std::string draw_to_move(std::string_view s) {
  std::string out(s);
  size_t d = out.rfind('D');
  if (d == std::string::npos) return with_d_code(s, "D02*");
  size_t pos = d + 1;
  if (pos < out.size() && out[pos] == '0') ++pos;
  if (pos < out.size() && out[pos] == '1') out[pos] = '2';
  return out;
}

std::vector<ProfileSegment> collect_segments(const LayerFile& profile) {
  std::vector<ProfileSegment> segments;
  DrawingState state = start_drawing_state(profile);
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    FilePoint next;
    if (!interpret_statement(state, profile.lines[i].text, next)) continue;
    if (is_axis_parallel_draw(state, next)) {
      if (segments.empty()) segments.reserve(16);
      segments.push_back(ProfileSegment{std::min(state.point.x, next.x), std::min(state.point.y, next.y),
                                        std::max(state.point.x, next.x), std::max(state.point.y, next.y),
                                        state.aperture, 0});
    }
    state.point = next;
  }
  return segments;
}

bool snap_profile(LayerFile& profile, double tolerance_mm) {
  const int64_t t = mm_to_file_coord(tolerance_mm, gerber_unit(profile), gerber_decimals_quiet(profile));
  if (t <= 1) return false;
  std::string text;
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    std::string_view s = profile.lines[i].text;
    if (s == "M02*") break;
    if (s.empty()) continue;
    const bool rebuild = s[0] == 'X' || s[0] == 'Y' || s[0] == 'D' || is_g_code_statement(s);
    if (rebuild && snap_statement(s, t, text)) profile.lines[i].text = profile.keep(text);
  }
  return true;
}

int straighten_profile(LayerFile& profile, double tolerance_mm) {
  const int64_t t = mm_to_file_coord(tolerance_mm, gerber_unit(profile), gerber_decimals_quiet(profile));
  if (t < 1) return 0;
  int straightened = 0;
  DrawingState state = start_drawing_state(profile);
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    std::string_view s = profile.lines[i].text;
    if (s == "M02*") break;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    if (state.draw && state.interpolation == Interpolation::Linear) {
      const int64_t dx = std::llabs(int64_t{next.x} - state.point.x);
      const int64_t dy = std::llabs(int64_t{next.y} - state.point.y);
      FilePoint straight = next;
      if (dy != 0 && dy <= t && dx > t) straight.y = state.point.y;
      if (dx != 0 && dx <= t && dy > t) straight.x = state.point.x;
      if (straight.x != next.x || straight.y != next.y) {
        profile.lines[i].text = profile.keep(with_point(s, straight, next));
        next = straight;
        ++straightened;
      }
    }
    state.point = next;
  }
  return straightened;
}

bool merge_profile_segments(LayerFile& profile) {
  std::vector<ProfileSegment> segments = collect_segments(profile);
  if (segments.empty()) return false;
  const size_t merged = merge_segments(segments);
  if (merged > 0) rewrite_merged(profile, segments);
  drop_redundant_moves(profile);
  return merged > 0;
}

int drop_redundant_moves(LayerFile& layer) {
  std::vector<bool> drop(layer.lines.size(), false);
  size_t pending = std::string_view::npos;
  int dropped = 0;
  // Coordinates and D codes are modal, so the walk follows the point the file reaches and the operation that
  // a coordinate statement without a D code repeats.
  DrawingState state = start_drawing_state(layer);
  int32_t repeated = 2;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    const FilePoint before = state.point;
    FilePoint next;
    if (interpret_statement(state, s, next)) state.point = next;
    if (coordinate_start(s) == std::string_view::npos) {
      if (s.size() > 1 && s[0] == 'D' && is_digit(s[1])) {
        size_t pos = 1;
        int32_t code = 0;
        read_int32(s, pos, code);
        if (code < 10) repeated = code;
      }
      continue;
    }
    const int32_t code = last_d_number(s);
    if (code < 0) {
      // A repeated draw or flash starts from, or stands at, the point the pending move reached.
      if (repeated != 2) pending = std::string_view::npos;
      continue;
    }
    if (code < 10) repeated = code;
    if (code == 2 && pending != std::string_view::npos) {
      drop[pending] = true;
      ++dropped;
      // The coordinates this move leaves out came from the deleted one: write in the values the file reached.
      const std::string_view gone = layer.lines[pending].text;
      const bool add_x = !has_letter(s, 'X') && has_letter(gone, 'X');
      const bool add_y = !has_letter(s, 'Y') && has_letter(gone, 'Y');
      if (add_x || add_y) {
        const FilePoint reached{add_x ? before.x : state.point.x, add_y ? before.y : state.point.y};
        layer.lines[i].text = layer.keep(rebuild_with_point(s, reached, add_x, add_y));
      }
    }
    pending = code == 2 ? i : std::string_view::npos;
  }
  if (dropped > 0) {
    size_t kept = 0;
    for (size_t i = 0; i < layer.lines.size(); ++i) {
      if (!drop[i]) layer.lines[kept++] = layer.lines[i];
    }
    layer.lines.resize(kept);
  }
  return dropped;
}

}  // namespace kestrow
