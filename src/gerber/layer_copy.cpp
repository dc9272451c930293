#include "gerber/layer_copy.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "driver/report.h"
#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "layers/units.h"

namespace kestrow {

namespace {
constexpr int kQuoted = 80;  // longest part of a statement quoted in a message

bool is_dropped_attribute(std::string_view s) {
  return s.starts_with("%TO.") || s.starts_with("%TD.") || s == "%TD*%";
}

// The next X or Y at or after `pos`, or the statement's size.
size_t next_axis_letter(std::string_view s, size_t pos) {
  while (pos < s.size() && s[pos] != 'X' && s[pos] != 'Y') ++pos;
  return pos;
}

// Whether every X and Y value of `s` stays inside the 32-bit range once shifted.
bool shifted_values_fit(std::string_view s, int32_t dx, int32_t dy) {
  for (size_t pos = next_axis_letter(s, 0); pos < s.size(); pos = next_axis_letter(s, pos)) {
    const int64_t offset = s[pos] == 'X' ? dx : dy;
    int32_t value = 0;
    ++pos;
    if (!read_int32(s, pos, value)) return false;
    const int64_t shifted = value + offset;
    if (shifted < std::numeric_limits<int32_t>::min() || shifted > std::numeric_limits<int32_t>::max()) return false;
  }
  return true;
}

// Copies `s` with every X and Y value shifted, in one pass and without allocating.
void put_shifted(OutputFile& out, std::string_view s, int32_t dx, int32_t dy) {
  size_t copied = 0;
  for (size_t pos = next_axis_letter(s, 0); pos < s.size(); pos = next_axis_letter(s, pos)) {
    const int64_t offset = s[pos] == 'X' ? dx : dy;
    ++pos;
    out.put(s.substr(copied, pos - copied));
    int32_t value = 0;
    read_int32(s, pos, value);
    out.put_int(static_cast<long>(value + offset));
    copied = pos;
  }
  out.put(s.substr(copied));
}

void report_out_of_range(const LayerFile& layer, std::string_view s) {
  report(Error, "Coordinate out of range after shifting, statement '%.*s', file '%s'.",
         static_cast<int>(std::min<size_t>(s.size(), kQuoted)), s.data(), layer.name.c_str());
}
}  // namespace

bool write_layer_copy(OutputFile& out, const LayerFile& layer, double dx_mm, double dy_mm) {
  const int unit = gerber_unit(layer);
  const int decimals = gerber_decimals_quiet(layer);
  if (!coord_fits(dx_mm, unit, decimals) || !coord_fits(dy_mm, unit, decimals)) {
    report(Error, "Board offset %.2f x %.2f mm does not fit the coordinates of file '%s'.", dx_mm, dy_mm,
           layer.name.c_str());
    return false;
  }
  const int32_t dx = mm_to_file_coord(dx_mm, unit, decimals);
  const int32_t dy = mm_to_file_coord(dy_mm, unit, decimals);
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s == "M02*") break;
    if (is_dropped_attribute(s)) continue;
    if (coordinate_start(s) == std::string_view::npos) {
      out.line(s);
      continue;
    }
    if (!shifted_values_fit(s, dx, dy)) {
      report_out_of_range(layer, s);
      return false;
    }
    put_shifted(out, s, dx, dy);
    out.crlf();
  }
  return true;
}

void write_end_of_file(OutputFile& out) { out.line("M02*"); }

}  // namespace kestrow
