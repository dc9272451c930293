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

namespace {
// Reads an optional sign and digits from `p` as a 64-bit value that saturates far beyond the 32-bit range;
// returns the position after them.
inline const char* read_axis_digits(const char* p, const char* end, int64_t& value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* first = p;
  uint64_t magnitude = 0;  // may wrap for a long number, which is then read again
  for (; p < end && is_digit(*p); ++p) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
  // Twelve digits stay below the cap; a longer number grows no further once past it.
  if (p - first > 12) {
    constexpr uint64_t kCap = uint64_t{1} << 40;
    magnitude = 0;
    for (const char* q = first; q < p; ++q) {
      if (magnitude < kCap) magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
    }
  }
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return p;
}
}  // namespace

size_t read_axis_value(std::string_view s, size_t pos, int64_t& value) {
  if (pos > s.size()) pos = s.size();
  return static_cast<size_t>(read_axis_digits(s.data() + pos, s.data() + s.size(), value) - s.data());
}

int32_t operation_of(std::string_view s) {
  size_t pos = s.find('D');
  if (pos == std::string_view::npos) return 0;
  int32_t code = 0;
  read_int32(s, ++pos, code);
  return code;
}

bool is_left_out_of_copies(std::string_view s) {
  return s.starts_with("%TO.") || s.starts_with("%TD.") || s == "%TD*%" || s == "M00*" || s == "M01*";
}

namespace {
int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr uint32_t kYValue = uint32_t{1} << 31;

// Builds a plan into buffers sized once for the most the body can need: its bytes and a line end per
// statement (the text only shrinks, as values leave it), and a guess at the values that grows if it is short.
class PlanBuilder {
 public:
  PlanBuilder(CopyPlan& plan, size_t bytes, size_t values) : plan_(plan) {
    plan_.text.resize(bytes + kPlanPadding);
    text_ = at_ = plan_.text.data();
    plan_.values.reserve(values);
  }

  size_t text_size() const { return static_cast<size_t>(at_ - text_); }

  void literal(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }

  void line_end() {
    at_[0] = '\r';
    at_[1] = '\n';
    at_ += 2;
  }

  // Adds a statement whose X and Y values move with the copy: every byte but the values' digits, each value
  // after the text before it. `reached` takes the statement's first X and first Y. Returns where its first D
  // is (its size when it has none), found on the way.
  size_t shifted(std::string_view s, FilePoint& reached) {
    bool have[2] = {false, false};
    const char* first_d = nullptr;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
      const char c = *p++;
      *at_++ = c;
      if (!is_axis_letter(c)) {
        if (c == 'D' && first_d == nullptr) first_d = p - 1;
        continue;
      }
      const int axis = c == 'X' ? 0 : 1;
      int64_t value = 0;
      p = read_axis_digits(p, end, value);
      // The loader lets no coordinate beyond 32 bits through; the plan relies on that and on its text
      // staying below 2 GiB, and otherwise leaves the copy to the statement-by-statement writer.
      const size_t stop = text_size();
      if (value != clamp_to_int32(value) || stop >= kYValue - kPlanPadding) plan_.usable = false;
      plan_.values.push_back({static_cast<uint32_t>(stop) | (axis == 1 ? kYValue : 0), clamp_to_int32(value)});
      if (!plan_.any[axis] || value < plan_.least[axis]) plan_.least[axis] = value;
      if (!plan_.any[axis] || value > plan_.most[axis]) plan_.most[axis] = value;
      plan_.any[axis] = true;
      if (!have[axis]) {
        have[axis] = true;
        (axis == 0 ? reached.x : reached.y) = clamp_to_int32(value);
      }
    }
    return first_d == nullptr ? s.size() : static_cast<size_t>(first_d - s.data());
  }

  // Ends the text with the padding that is never written.
  void finish() {
    std::memset(at_, ' ', kPlanPadding);
    plan_.text.resize(text_size() + kPlanPadding);
  }

 private:
  CopyPlan& plan_;
  char* text_ = nullptr;
  char* at_ = nullptr;
};

// The most bytes the body's plan can need: every byte of its statements and a line end after each.
size_t body_bytes(const LayerFile& layer) {
  size_t bytes = 0;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    bytes += s.size() + 2;
  }
  return bytes;
}
}  // namespace

CopyPlan make_copy_plan(const LayerFile& layer) {
  CopyPlan plan;
  // A coordinate value and its letter rarely take fewer than four bytes; the values grow if they do.
  const size_t bytes = body_bytes(layer);
  PlanBuilder builder(plan, bytes, bytes / 4);
  plan.start = body_start_state(layer);
  // Where the body's first coordinate statement stands does not depend on where an earlier copy left the
  // output, so it is found once.
  plan.first_coordinate = plan_copy_prelude(layer, plan.start, plan.start).first_coordinate;
  plan.first_text_begin = plan.first_text_end = std::string::npos;
  CopyState state = plan.start;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    if (is_left_out_of_copies(s)) continue;
    if (i == plan.first_coordinate) {
      plan.first_text_begin = builder.text_size();
      plan.first_value_begin = plan.values.size();
    }
    FilePoint reached = state.drawing.point;
    size_t first_d = std::string_view::npos;
    if (coordinate_start(s) == std::string_view::npos) {
      builder.literal(s);
    } else {
      first_d = builder.shifted(s, reached);
    }
    builder.line_end();
    if (i == plan.first_coordinate) {
      plan.first_text_end = builder.text_size();
      plan.first_value_end = plan.values.size();
    }
    // The state the body leaves, followed as a copy's writer reads each statement.
    if (s.empty() || (s[0] != 'X' && s[0] != 'Y')) {
      track_statement(state, s);
    } else {
      state.drawing.point = reached;
      // The builder found the D of a statement it planned on the way.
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
    plan.first_text_begin = plan.first_text_end = builder.text_size();
    plan.first_value_begin = plan.first_value_end = plan.values.size();
  }
  plan.end = state;
  builder.finish();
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
// the bytes past its end overwritten by what follows. Room is asked for once per batch of values that
// surely fits; a longer piece ends the batch and is written on its own.
void write_span(OutputFile& out, const CopyPlan& plan, const int32_t offset[2], size_t text_begin, size_t value_begin,
                size_t value_end, size_t text_stop) {
  // The most one value with a short piece before it needs: the block, a sign, ten digits and the integer
  // writer's overhang.
  constexpr size_t kMostPerValue = kPlanPadding + 11 + kIntOverhang;
  constexpr size_t kBatch = kOutputRoom / kMostPerValue;
  const char* text = plan.text.data();
  const PlannedValue* v = plan.values.data() + value_begin;
  const PlannedValue* const last = plan.values.data() + value_end;
  const int64_t dx = offset[0];
  const int64_t dy = offset[1];
  auto shifted = [dx, dy](const PlannedValue& v) {
    return static_cast<int32_t>(v.value + ((v.text_end & kYValue) != 0 ? dy : dx));
  };
  size_t pos = text_begin;
  while (v < last) {
    char* p = out.room(kOutputRoom);
    const PlannedValue* const batch_end = v + std::min<size_t>(static_cast<size_t>(last - v), kBatch);
    for (; v < batch_end; ++v) {
      const size_t stop = v->text_end & ~kYValue;
      const size_t length = stop - pos;
      if (length > kPlanPadding) break;
      std::memcpy(p, text + pos, kPlanPadding);
      p += length;
      p = write_int32_overhang(p, shifted(*v));
      pos = stop;
    }
    out.wrote(p);
    if (v < batch_end) {  // a long piece
      const size_t stop = v->text_end & ~kYValue;
      out.put(std::string_view(text + pos, stop - pos));
      pos = stop;
      char* digits = out.room(kMostPerValue);
      out.wrote(write_int32_overhang(digits, shifted(*v)));
      ++v;
    }
  }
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
