#include "gerber/layer_copy.h"

#include <cmath>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {
constexpr int kQuoted = 80;  // longest part of a statement quoted in a message

int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One X or Y value of a statement: where its number stands and the shifted value to write there.
struct ShiftedValue {
  size_t begin;
  size_t end;
  int64_t value;
};

// Copies a statement with every X and Y value shifted. The values are read and checked before anything is
// written, so a statement that cannot be shifted is not written at all. Returns false for such a statement.
// `reached` takes the statement's own (unshifted) first X and first Y, the point a coordinate statement
// moves to.
bool put_shifted(OutputFile& out, std::string_view s, int32_t dx, int32_t dy, FilePoint& reached) {
  bool have_x = false;
  bool have_y = false;
  constexpr size_t kMost = 8;  // coordinate statements hold two, an odd one a few more
  ShiftedValue values[kMost];
  size_t count = 0;
  for (size_t pos = next_axis_letter(s, 0); pos < s.size(); pos = next_axis_letter(s, pos)) {
    const bool is_x = s[pos] == 'X';
    const int64_t offset = is_x ? dx : dy;
    ShiftedValue v{pos + 1, 0, 0};
    pos = v.end = read_axis_value(s, v.begin, v.value);
    bool& have = is_x ? have_x : have_y;
    if (!have) {
      have = true;
      (is_x ? reached.x : reached.y) = clamp_to_int32(v.value);
    }
    v.value += offset;
    if (v.value < std::numeric_limits<int32_t>::min() || v.value > std::numeric_limits<int32_t>::max()) return false;
    if (count < kMost) values[count] = v;
    ++count;
  }
  if (count > kMost) {  // too many to remember: read them again while writing
    size_t copied = 0;
    for (size_t pos = next_axis_letter(s, 0); pos < s.size(); pos = next_axis_letter(s, pos)) {
      const int64_t offset = s[pos] == 'X' ? dx : dy;
      out.put(s.substr(copied, pos + 1 - copied));
      int64_t value = 0;
      copied = pos = read_axis_value(s, pos + 1, value);
      out.put_int(static_cast<long>(value + offset));
    }
    out.put(s.substr(copied));
    return true;
  }
  size_t copied = 0;
  for (size_t i = 0; i < count; ++i) {
    out.put(s.substr(copied, values[i].begin - copied));
    out.put_int(static_cast<long>(values[i].value));
    copied = values[i].end;
  }
  out.put(s.substr(copied));
  return true;
}

void report_out_of_range(const LayerFile& layer, std::string_view s) {
  report(Error, "Coordinate out of range after shifting, statement '%.*s', file '%s'.",
         static_cast<int>(std::min<size_t>(s.size(), kQuoted)), s.data(), layer.name.c_str());
}
}  // namespace

namespace {
// Writes one statement, its coordinates shifted; false (after the message) when they leave the 32-bit range.
bool put_statement(OutputFile& out, const LayerFile& layer, std::string_view s, int32_t dx, int32_t dy) {
  if (coordinate_start(s) == std::string_view::npos) {
    out.line(s);
    return true;
  }
  FilePoint ignored;
  if (!put_shifted(out, s, dx, dy, ignored)) {
    report_out_of_range(layer, s);
    return false;
  }
  out.crlf();
  return true;
}

// A point moved by an offset, held within the 32-bit range.
FilePoint moved(FilePoint p, int64_t dx, int64_t dy) { return {clamp_to_int32(p.x + dx), clamp_to_int32(p.y + dy)}; }

}  // namespace

namespace {
// The body written statement by statement, each checked before it is written: the way a copy goes when some
// coordinate would leave the 32-bit range, so that the output stops right before that statement.
bool write_statements(OutputFile& out, const LayerFile& layer, const CopyPrelude& prelude, int32_t dx, int32_t dy) {
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    if (is_left_out_of_copies(s)) continue;
    if (i == prelude.first_coordinate && !prelude.first_rewritten.empty()) s = prelude.first_rewritten;
    if (!put_statement(out, layer, s, dx, dy)) return false;
  }
  return true;
}

bool write_copy_by(OutputFile& out, const LayerFile& layer, int32_t dx, int32_t dy, CopyContext& context) {
  // The body is read once per layer and context (see CopyContext::plan).
  if (!context.plan) context.plan = make_copy_plan(layer);
  const CopyPlan& plan = *context.plan;
  CopyPrelude prelude;
  prelude.first_coordinate = layer.lines.size();
  if (context.started) {
    CopyState output = context.state;
    output.drawing.point = moved(output.drawing.point, -int64_t{dx}, -int64_t{dy});
    prelude = plan_copy_prelude(layer, plan.start, output);
    for (const std::string& s : prelude.statements) {
      if (!put_statement(out, layer, s, dx, dy)) return false;
    }
  }
  const bool rewritten = !prelude.first_rewritten.empty();
  if (plan_fits(plan, dx, dy) && (!rewritten || prelude.first_coordinate == plan.first_coordinate)) {
    write_plan_part(out, plan, PlanPart::BeforeFirst, dx, dy);
    if (!rewritten) {
      write_plan_part(out, plan, PlanPart::First, dx, dy);
    } else if (!put_statement(out, layer, prelude.first_rewritten, dx, dy)) {
      return false;
    }
    write_plan_part(out, plan, PlanPart::AfterFirst, dx, dy);
  } else if (!write_statements(out, layer, prelude, dx, dy)) {
    return false;
  }
  // Every point written was checked to fit after shifting; a body that writes none keeps its start point.
  context.state = plan.end;
  context.state.drawing.point = moved(plan.end.drawing.point, dx, dy);
  context.started = true;
  return true;
}

bool offset_fits(double dx_mm, double dy_mm, const LayerFile& layer) {
  const Unit unit = gerber_unit(layer);
  const int decimals = gerber_decimals_quiet(layer);
  if (coord_fits(dx_mm, unit, decimals) && coord_fits(dy_mm, unit, decimals)) return true;
  report(Error, "Board offset %.2f x %.2f mm does not fit the coordinates of file '%s'.", dx_mm, dy_mm,
         layer.name.c_str());
  return false;
}

// The nearest file unit, halves away from zero on both sides of it.
int32_t nearest_unit(double mm, const LayerFile& layer) {
  const double value = gerber_unit(layer) == Unit::Inch ? mm / 25.4 : mm;
  return static_cast<int32_t>(std::llround(value * power_of_ten(gerber_decimals_quiet(layer))));
}

}  // namespace

bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm, CopyContext& context) {
  if (!offset_fits(dx_mm, dy_mm, layer)) return false;
  const Unit unit = gerber_unit(layer);
  const int decimals = gerber_decimals_quiet(layer);
  return write_copy_by(out, layer, mm_to_file_coord(dx_mm, unit, decimals), mm_to_file_coord(dy_mm, unit, decimals),
                       context);
}

bool write_layer_copy_nearest(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm,
                              CopyContext& context) {
  // 1.0 mm of margin: the nearest unit can lie one beyond what the range check rounds to.
  if (!offset_fits(dx_mm + (dx_mm < 0 ? -1.0 : 1.0), dy_mm + (dy_mm < 0 ? -1.0 : 1.0), layer)) return false;
  return write_copy_by(out, layer, nearest_unit(dx_mm, layer), nearest_unit(dy_mm, layer), context);
}

bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm) {
  CopyContext context;
  return write_layer_copy(out, layer, dx_mm, dy_mm, context);
}

void write_end_of_file(OutputFile& out) { out.line("M02*"); }

}  // namespace kestrow
