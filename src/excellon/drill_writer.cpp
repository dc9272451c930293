#include "excellon/drill_writer.h"

#include <charconv>
#include <string_view>

#include "excellon/drill_tools.h"
#include "excellon/excellon_coordinates.h"
#include "excellon/excellon_file.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

bool is_axis(char c) { return c == 'X' || c == 'Y'; }

/// How the holes of one file are written: its unit and the decimals that go with it.
struct DrillUnits {
  Unit unit;
  int decimals;
  double operator()(double mm) const { return mm_to_file_value(mm, unit); }
};

DrillUnits units_of(const LayerFile& drill) {
  Unit unit = excellon_unit(drill);
  return DrillUnits{unit, drill.drill_decimals > 0 ? drill.drill_decimals : unit == Unit::MM ? 3 : 4};
}

void write_hole(OutputFile& out, const DrillUnits& units, double x, double y) {
  out.put('X');
  out.put_fixed(x, units.decimals);
  out.put('Y');
  out.put_fixed(y, units.decimals);
  out.crlf();
}

// "G05" and the selection of the tool for the diameter; false (after a message) when the header holds no
// such tool, since holes written under another tool would come out the wrong size.
bool start_hole_group(OutputFile& out, const LayerFile& drill, double diameter_mm) {
  int tool = drill_tool_find(drill, diameter_mm, kSizeMatchTolerance);
  if (tool == 0) {
    report(Error, "No drill tool of %.2f mm in file '%s'.", diameter_mm, drill.name.c_str());
    return false;
  }
  out.line("G05");
  out.put('T');
  out.put_int(tool);
  out.crlf();
  return true;
}

bool is_shifted_statement(std::string_view line) {
  if (!line.empty() && is_axis(line[0])) return true;
  size_t prefix = coordinate_prefix_length(line);
  return prefix > 0 && line.size() > prefix && is_axis(line[prefix]);
}

// The length of the decimal number at the start of `text` (optional sign, digits, optional point and
// digits), or 0 when there is none.
size_t number_length(std::string_view text) {
  size_t p = 0;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
  size_t digits = 0;
  while (p < text.size() && is_digit(text[p])) ++p, ++digits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && is_digit(text[p])) ++p, ++digits;
  }
  return digits > 0 ? p : 0;
}

void write_shifted(OutputFile& out, std::string_view line, const DrillUnits& units, double ox, double oy) {
  size_t copied = 0;  // start of the text not yet written
  for (size_t p = 0; p < line.size(); ++p) {
    if (!is_axis(line[p])) continue;
    std::string_view rest = line.substr(p + 1);
    size_t length = number_length(rest);
    if (length == 0) continue;  // a letter without a number stays as it is
    const char* begin = rest.data() + (rest[0] == '+' ? 1 : 0);
    double value = 0.0;
    auto [end, error] = std::from_chars(begin, rest.data() + length, value, std::chars_format::fixed);
    if (error != std::errc() || end != rest.data() + length) continue;
    out.put(line.substr(copied, p + 1 - copied));
    out.put_fixed(value + (line[p] == 'X' ? ox : oy), units.decimals);
    p += length;
    copied = p + 1;
  }
  out.put(line.substr(copied));
  out.crlf();
}

// Every hole of the rows, in row order: the anchor, the offset, the step and the shift are converted to
// file units one by one and added in that order, as the rows' places were always worked out.
void write_rows(OutputFile& out, const DrillUnits& units, const std::vector<HoleRow>& rows) {
  for (const HoleRow& row : rows) {
    double x = units(row.first.anchor.x);
    double y = units(row.first.anchor.y);
    if (row.first.offset.x != 0) x += units(row.first.offset.x);
    if (row.first.offset.y != 0) y += units(row.first.offset.y);
    const double step = units(row.step);
    for (int j = 0; j < row.count; ++j) {
      double hx = row.axis == 'x' ? x + j * step : x;
      double hy = row.axis == 'x' ? y : y + j * step;
      if (row.rise != 0) (row.axis == 'x' ? hy : hx) += units(j * row.rise);
      if (row.shift.x != 0) hx += units(row.shift.x);
      if (row.shift.y != 0) hy += units(row.shift.y);
      write_hole(out, units, hx, hy);
    }
  }
}

}  // namespace

void drill_write_board(OutputFile& out, const LayerFile& drill, const BoardCopy& copy) {
  DrillUnits units = units_of(drill);
  double ox = units(copy.offset.x);
  double oy = units(copy.offset.y);
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    std::string_view line = drill.lines[i].text;
    if (line == "M00" || line == "M30") break;
    if (is_shifted_statement(line)) {
      write_shifted(out, line, units, ox, oy);
    } else {
      out.line(line);
    }
  }
}

void drill_write_tab_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout, const BoardCopy& copy) {
  const MouseBites& bites = layout.mouse_bites;
  if (!bites.at_tabs) return;
  if (bites.tab_too_narrow) {
    report(Error, "Tab width (%.2f mm) too small.", layout.tabs[0].span);
    return;
  }
  if (!start_hole_group(out, drill, bites.diameter)) return;
  write_rows(out, units_of(drill), copy.tab_bites);
}

void drill_write_rail_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout) {
  const MouseBites& bites = layout.mouse_bites;
  if (!bites.at_rails) return;
  if (bites.rail_too_narrow) {
    report(Error, "Vertical rail width (%.2f mm) too small.", layout.rail_x);
    return;
  }
  if (!start_hole_group(out, drill, bites.diameter)) return;
  write_rows(out, units_of(drill), bites.rail_rows);
}

void drill_write_holes(OutputFile& out, const LayerFile& drill, const std::vector<PanelHole>& holes) {
  if (holes.empty() || !start_hole_group(out, drill, holes[0].diameter)) return;
  DrillUnits units = units_of(drill);
  for (const PanelHole& hole : holes) {
    // The anchor and the offset are converted one by one, as the writer has always placed these holes.
    double x = units(hole.at.anchor.x);
    double y = units(hole.at.anchor.y);
    if (hole.at.offset.x != 0) x += units(hole.at.offset.x);
    if (hole.at.offset.y != 0) y += units(hole.at.offset.y);
    write_hole(out, units, x, y);
  }
}

void drill_write_end(OutputFile& out) { out.line("M30"); }

}  // namespace kestrow
