#include "excellon/drill_writer.h"

#include <charconv>
#include <utility>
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

// More holes than this in one row only come from absurd option values; the bound keeps the count an int.
constexpr double kMaxHolesPerRow = 1e6;

bool is_axis(char c) { return c == 'X' || c == 'Y'; }

/// How the holes of one file are written: its unit and the decimals that go with it.
struct DrillUnits {
  int unit;
  int decimals;
  double operator()(double mm) const { return mm_to_file_value(mm, unit); }
};

DrillUnits units_of(const LayerFile& drill) {
  int unit = excellon_unit(drill);
  return DrillUnits{unit, unit == UnitMM ? 3 : 4};
}

// How many holes of the given pitch fit into a length, truncated; 0 for lengths that hold none.
int hole_count(double length, double pitch) {
  double count = length / pitch;
  if (!(count >= 1.0)) return 0;
  if (count > kMaxHolesPerRow) count = kMaxHolesPerRow;
  return static_cast<int>(count);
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

// A row of holes along x (`along_x`) or along y, starting at `start`, at the fixed other coordinate.
void write_row(OutputFile& out, const DrillUnits& units, bool along_x, double start, double step, int count,
               double fixed) {
  for (int j = 0; j < count; ++j) {
    double moving = start + j * step;
    if (along_x) {
      write_hole(out, units, moving, fixed);
    } else {
      write_hole(out, units, fixed, moving);
    }
  }
}

}  // namespace

void drill_write_board(OutputFile& out, const LayerFile& drill, PointMM pitch, int column, int row) {
  DrillUnits units = units_of(drill);
  double ox = units(column * pitch.x);
  double oy = units(row * pitch.y);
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

void drill_write_tab_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout, const BoardCopy& copy,
                           double drill_mm) {
  const std::vector<LayoutTab>& tabs = layout.tabs;
  const PointMM board_origin = layout.board_origin;
  const BoardEdgeFlags flags = copy.flags;
  // A mouse-bite drill of 0 switches the bites off; the hole pitch would be 0 and the count endless.
  if (tabs.empty() || drill_mm <= kPresent) return;
  double h = 1.5 * drill_mm;
  double e = 0.25 * drill_mm;
  double s = tabs[0].span;
  int n = hole_count(s - e, h);
  if (n == 0) {
    report(Error, "Tab width (%.2f mm) too small.", s);
    return;
  }
  if (!start_hole_group(out, drill, drill_mm)) return;
  DrillUnits units = units_of(drill);
  double k = (n - 1) / 2.0 * h;
  double ox = units(copy.offset.x);
  double oy = units(copy.offset.y);
  double step = units(h);
  for (const LayoutTab& tab : tabs) {
    double a = units(tab.position - k);
    if (tab.axis == 'x') {
      if (flags & GAP_BOTTOM) {
        write_row(out, units, true, ox + a, step, n, oy + units(board_origin.y + tab.lower_offset + e));
      }
      if (flags & GAP_TOP) {
        write_row(out, units, true, ox + a, step, n, oy + units(board_origin.y + tab.upper_offset - e));
      }
    } else {
      if (flags & GAP_LEFT) {
        write_row(out, units, false, oy + a, step, n, ox + units(board_origin.x + tab.lower_offset + e));
      }
      if (flags & GAP_RIGHT) {
        write_row(out, units, false, oy + a, step, n, ox + units(board_origin.x + tab.upper_offset - e));
      }
    }
  }
}

void drill_write_rail_bites(OutputFile& out, const LayerFile& drill, PointMM board_origin, PointMM panel_size,
                            double spacing_x, double spacing_y, double rail_x, double rail_y, double drill_mm) {
  if (drill_mm <= kPresent) return;  // no mouse-bite drill, no bites (and no pitch of 0)
  double h = 1.5 * drill_mm;
  int n = hole_count(rail_x - drill_mm, h);
  if (n < 1) {
    report(Error, "Vertical rail width (%.2f mm) too small.", rail_x);
    return;
  }
  DrillUnits units = units_of(drill);
  double x0 = units(board_origin.x - (spacing_x + rail_x / 2) - (n - 1) * h / 2);
  double yl = units(board_origin.y + 0.25 * drill_mm);
  double dy = units(panel_size.y - 2 * (rail_y + spacing_y + 0.25 * drill_mm));
  double dx = units(panel_size.x - rail_x);
  double step = units(h);
  if (!start_hole_group(out, drill, drill_mm)) return;
  for (auto [shift_x, y] : {std::pair{0.0, yl}, {0.0, yl + dy}, {dx, yl}, {dx, yl + dy}}) {
    for (int i = 0; i < n; ++i) write_hole(out, units, x0 + i * step + shift_x, y);
  }
}

void drill_write_tooling_holes(OutputFile& out, const LayerFile& drill, const std::vector<PanelHole>& holes) {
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

void drill_write_registration_holes(OutputFile& out, const LayerFile& drill, PointMM board_origin,
                                    PointMM panel_size, double spacing_x, double spacing_y, double rail_x,
                                    double rail_y, const FrameSpec& frame) {
  DrillUnits units = units_of(drill);
  double xl = units(board_origin.x - (spacing_x + rail_x / 2));
  double yb = units(board_origin.y - (spacing_y + rail_y / 2));
  double xr = xl + units(panel_size.x - rail_x);
  double yt = yb + units(panel_size.y - rail_y);
  double q = units(frame.distance / 2);
  if (!start_hole_group(out, drill, kEcRegistrationDrill)) return;
  if (frame.edge == EdgeBottom || frame.edge == EdgeTop) {
    double cx = (xl + xr) / 2;
    double y = frame.edge == EdgeBottom ? yb : yt;
    write_hole(out, units, cx - q, y);
    write_hole(out, units, cx + q, y);
  } else {
    double cy = (yb + yt) / 2;
    double x = frame.edge == EdgeLeft ? xl : xr;
    write_hole(out, units, x, cy - q);
    write_hole(out, units, x, cy + q);
  }
}

void drill_write_end(OutputFile& out) { out.line("M30"); }

}  // namespace kestrow
