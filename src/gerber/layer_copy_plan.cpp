#include "gerber/layer_copy_plan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gerber/drawing_state.h"
#include "layers/text.h"

namespace kestrow {

namespace {
// 'X' and 'Y' differ in the lowest bit only.
bool is_axis_letter(char c) { return (c & ~1) == 'X'; }
}  // namespace

size_t next_axis_letter(std::string_view s, size_t pos) {
  while (pos < s.size() && !is_axis_letter(s[pos])) ++pos;
  return pos;
}

size_t read_axis_value(std::string_view s, size_t pos, int64_t& value) {
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  const size_t first = pos;
  uint64_t magnitude = 0;  // may wrap for a long number, which is then read again
  for (; pos < s.size() && is_digit(s[pos]); ++pos) magnitude = magnitude * 10 + static_cast<unsigned>(s[pos] - '0');
  // Twelve digits stay below the cap; a longer number grows no further once past it.
  if (pos - first > 12) {
    constexpr uint64_t kCap = uint64_t{1} << 40;
    magnitude = 0;
    for (size_t i = first; i < pos; ++i) {
      if (magnitude < kCap) magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
    }
  }
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return pos;
}

int32_t operation_of(std::string_view s) {
  size_t pos = s.find('D');
  if (pos == std::string_view::npos) return 0;
  int32_t code = 0;
  read_int32(s, ++pos, code);
  return code;
}

bool is_dropped_attribute(std::string_view s) { return s.starts_with("%TO.") || s.starts_with("%TD.") || s == "%TD*%"; }

namespace {
int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr uint32_t kYValue = uint32_t{1} << 31;

// Adds a statement whose X and Y values move with the copy; `reached` takes its first X and first Y. Returns
// where the statement's first D is (its size when it has none), found on the way.
size_t add_shifted(CopyPlan& plan, std::string_view s, FilePoint& reached) {
  bool have[2] = {false, false};
  size_t copied = 0;
  size_t first_d = s.size();
  for (size_t pos = 0; pos < s.size();) {
    if (!is_axis_letter(s[pos])) {
      if (s[pos] == 'D' && first_d == s.size()) first_d = pos;
      ++pos;
      continue;
    }
    const int axis = s[pos] == 'X' ? 0 : 1;
    plan.text.append(s.substr(copied, pos + 1 - copied));
    int64_t value = 0;
    copied = pos = read_axis_value(s, pos + 1, value);
    // The loader lets no coordinate beyond 32 bits through; the plan relies on that and on its text
    // staying below 2 GiB, and otherwise leaves the copy to the statement-by-statement writer.
    if (value != clamp_to_int32(value) || plan.text.size() >= kYValue - kPlanPadding) plan.usable = false;
    plan.values.push_back({static_cast<uint32_t>(plan.text.size()) | (axis == 1 ? kYValue : 0), clamp_to_int32(value)});
    if (!plan.any[axis] || value < plan.least[axis]) plan.least[axis] = value;
    if (!plan.any[axis] || value > plan.most[axis]) plan.most[axis] = value;
    plan.any[axis] = true;
    if (!have[axis]) {
      have[axis] = true;
      (axis == 0 ? reached.x : reached.y) = clamp_to_int32(value);
    }
  }
  plan.text.append(s.substr(copied));
  return first_d;
}

// Room for the whole plan at once, so that it is not built in ever larger copies: at most every byte of the
// body and a line end per statement, and one value per X or Y letter of the statements that are shifted.
void reserve_plan(CopyPlan& plan, const LayerFile& layer) {
  size_t bytes = 0;
  size_t values = 0;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    bytes += s.size() + 2;
    if (coordinate_start(s) == std::string_view::npos) continue;
    for (size_t pos = next_axis_letter(s, 0); pos < s.size(); pos = next_axis_letter(s, pos + 1)) ++values;
  }
  plan.text.reserve(bytes + kPlanPadding);
  plan.values.reserve(values);
}
}  // namespace

CopyPlan make_copy_plan(const LayerFile& layer) {
  CopyPlan plan;
  reserve_plan(plan, layer);
  plan.start = body_start_state(layer);
  // Where the body's first coordinate statement stands does not depend on where an earlier copy left the
  // output, so it is found once.
  plan.first_coordinate = plan_copy_prelude(layer, plan.start, plan.start).first_coordinate;
  plan.first_text_begin = plan.first_text_end = std::string::npos;
  CopyState state = plan.start;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    if (is_dropped_attribute(s)) continue;
    if (i == plan.first_coordinate) {
      plan.first_text_begin = plan.text.size();
      plan.first_value_begin = plan.values.size();
    }
    FilePoint reached = state.drawing.point;
    size_t first_d = std::string_view::npos;
    if (coordinate_start(s) == std::string_view::npos) {
      plan.text.append(s);
    } else {
      first_d = add_shifted(plan, s, reached);
    }
    plan.text.append("\r\n");
    if (i == plan.first_coordinate) {
      plan.first_text_end = plan.text.size();
      plan.first_value_end = plan.values.size();
    }
    // The state the body leaves, followed as a copy's writer reads each statement.
    if (s.empty() || (s[0] != 'X' && s[0] != 'Y')) {
      track_statement(state, s);
    } else {
      state.drawing.point = reached;
      // add_shifted found the D of a statement it planned on the way.
      int32_t code = 0;
      if (first_d == std::string_view::npos) {
        code = operation_of(s);
      } else if (size_t pos = first_d + 1; first_d < s.size()) {
        read_int32(s, pos, code);
      }
      if (code > 0 && code < 10) {
        state.operation = code;
        state.drawing.draw = code == 1;
      }
    }
  }
  if (plan.first_text_begin == std::string::npos) {  // no coordinate statement: all of it comes before
    plan.first_text_begin = plan.first_text_end = plan.text.size();
    plan.first_value_begin = plan.first_value_end = plan.values.size();
  }
  plan.end = state;
  plan.text.append(kPlanPadding, ' ');
  return plan;
}

bool plan_fits(const CopyPlan& plan, int32_t dx, int32_t dy) {
  if (!plan.usable) return false;
  const int64_t offset[2] = {dx, dy};
  for (int axis = 0; axis < 2; ++axis) {
    if (!plan.any[axis]) continue;
    if (plan.least[axis] + offset[axis] < std::numeric_limits<int32_t>::min()) return false;
    if (plan.most[axis] + offset[axis] > std::numeric_limits<int32_t>::max()) return false;
  }
  return true;
}

namespace {
// Writes text from `text_begin`, then values [value_begin, value_end) each after its text, then the text up
// to `text_stop`. This is where a panel's bytes are made, so it writes straight into the output buffer: a
// piece of text of up to kPlanPadding bytes (most are "Y" or "D01*\r\nX") goes as one block of that size,
// the bytes past its end overwritten by what follows.
void write_span(OutputFile& out, const CopyPlan& plan, const int32_t offset[2], size_t text_begin, size_t value_begin,
                size_t value_end, size_t text_stop) {
  // The most one value needs past its text: a block copy's overhang, or a sign, ten digits and the
  // integer writer's overhang.
  constexpr size_t kSlack = kPlanPadding + 11 + kIntOverhang;
  const char* text = plan.text.data();
  const PlannedValue* values = plan.values.data();
  size_t pos = text_begin;
  char* p = out.room(kOutputRoom);
  char* end = p + kOutputRoom;
  for (size_t k = value_begin; k < value_end; ++k) {
    const PlannedValue v = values[k];
    const size_t stop = v.text_end & ~kYValue;
    size_t length = stop - pos;
    if (static_cast<size_t>(end - p) < length + kSlack) {
      out.wrote(p);
      if (length + kSlack > kOutputRoom) {
        out.put(std::string_view(text + pos, length));
        pos = stop;
        length = 0;
      }
      p = out.room(kOutputRoom);
      end = p + kOutputRoom;
    }
    if (length <= kPlanPadding) {
      std::memcpy(p, text + pos, kPlanPadding);
    } else {
      std::memcpy(p, text + pos, length);
    }
    p += length;
    p = write_int32_overhang(p, static_cast<int32_t>(int64_t{v.value} + offset[v.text_end >> 31]));
    pos = stop;
  }
  out.wrote(p);
  out.put(std::string_view(text + pos, text_stop - pos));
}
}  // namespace

void write_plan_part(OutputFile& out, const CopyPlan& plan, PlanPart part, int32_t dx, int32_t dy) {
  const int32_t offset[2] = {dx, dy};
  switch (part) {
    case PlanPart::BeforeFirst:
      write_span(out, plan, offset, 0, 0, plan.first_value_begin, plan.first_text_begin);
      break;
    case PlanPart::First:
      write_span(out, plan, offset, plan.first_text_begin, plan.first_value_begin, plan.first_value_end,
                 plan.first_text_end);
      break;
    case PlanPart::AfterFirst:
      write_span(out, plan, offset, plan.first_text_end, plan.first_value_end, plan.values.size(),
                 plan.text.size() - kPlanPadding);
      break;
  }
}

}  // namespace kestrow
