// Normalisation of a loaded drill file: one unit statement in front of the tool definitions, tool
// definitions without feed and speed, and every body coordinate in decimal form, so that the tool table
// and the panel writers need to understand only one way of writing a drill file.

#include <algorithm>
#include <string>
#include <vector>

#include "excellon/drill_format_guess.h"
#include "excellon/excellon_coordinates.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_format.h"
#include "excellon/excellon_load.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// Reads the header facts and drops feed and speed from the tool definitions.
DrillFormat read_header(LayerFile& drill) {
  DrillFormat format;
  size_t n = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    std::string_view line = drill.lines[i].text;
    read_drill_header_line(format, line);
    if (auto stripped = strip_tool_parameters(line)) drill.lines[i].text = drill.keep(*stripped);
  }
  return format;
}

// Settles the coordinate format of a file without decimal points; false after an error message.
bool settle_format(DrillFormat& format, const CoordinateScan& scan, const std::string& name) {
  if (format.integers == 0 || format.decimals == 0) {
    format.integers = format.unit == Unit::MM ? 3 : 2;
    format.decimals = format.unit == Unit::MM ? 3 : 4;
    report(Warning, "Drill file coordinate format assumed to be %d:%d, file '%s'.", format.integers, format.decimals,
           name.c_str());
  }
  long long digits = static_cast<long long>(format.integers) + format.decimals;
  if (format.integers <= 0 || format.decimals <= 0 || digits > 12) {
    report(Error, "Drill file coordinate format of %d:%d is invalid, file '%s'.", format.integers, format.decimals,
           name.c_str());
    return false;
  }
  if (format.zero_mode == ZeroMode::Unspecified && scan.width != digits) {
    report(Error,
           "Drill file coordinate format is variable width, but neither leading-zero nor trailing-zero "
           "omission is specified, file '%s'.",
           name.c_str());
    return false;
  }
  return true;
}

bool dropped_from_header(std::string_view line) {
  return line == "LZ" || line == "TZ" || unit_statement(line) != Unit::None || line.starts_with(";FILE_FORMAT");
}

// The header without its unit, zero-mode and format statements, and with one unit statement in front of
// the first tool definition. A header without tool definitions gets the unit in front of its end
// statement, so that the file keeps its unit.
LayerLines rewrite_header(const LayerFile& drill, Unit unit) {
  const LayerLine unit_line{unit == Unit::MM ? "METRIC" : "INCH"};
  LayerLines header;
  bool unit_written = false;
  size_t n = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    std::string_view line = drill.lines[i].text;
    bool last = i + 1 == n;
    if (!unit_written && (is_tool_definition(line) || (last && is_end_of_drill_header(line)))) {
      header.push_back(unit_line);
      unit_written = true;
    }
    if (!dropped_from_header(line)) header.push_back(drill.lines[i]);
  }
  if (!unit_written) header.push_back(unit_line);
  return header;
}

// Converts the body; a statement that cannot be converted stays as it is and is reported once.
void rewrite_body(LayerFile& drill, const DrillFormat& format, LayerLines& lines) {
  std::string converted;
  bool told = false;
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    LayerLine line = drill.lines[i];
    Conversion result = convert_coordinates(line.text, format, converted);
    if (result == Conversion::Converted) {
      line.text = drill.keep(converted);
    } else if (result == Conversion::TooLong && !told) {
      report(Warning, "Drill coordinate too long to convert, statement '%.40s' left unchanged, file '%s'.",
             std::string(line.text).c_str(), drill.name.c_str());
      told = true;
    }
    lines.push_back(line);
  }
}

// Tool definitions written in the body go to the end of the header, where the tool table looks for them
// and before the tools the panel adds; the body keeps the selection they also make.
void move_body_tools(LayerFile& drill) {
  std::vector<std::string_view> moved;
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    std::string_view line = drill.lines[i].text;
    if (!is_tool_definition(line) || line.find('C') == std::string_view::npos) continue;
    moved.push_back(line);
    size_t digits = 1;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    drill.lines[i].text = line.substr(0, digits);
  }
  size_t header = std::min(drill.header_count, drill.lines.size());
  size_t at = header > 0 && is_end_of_drill_header(drill.lines[header - 1].text) ? header - 1 : header;
  for (std::string_view line : moved) {
    drill.lines.insert(drill.lines.begin() + static_cast<std::ptrdiff_t>(at++), LayerLine{line});
    drill.header_count = ++header;
  }
}

bool format_undeclared(const DrillFormat& format, const CoordinateScan& scan) {
  return format.unit == Unit::None || format.integers == 0 || format.decimals == 0 ||
         (format.zero_mode == ZeroMode::Unspecified && scan.width != format.integers + format.decimals);
}

}  // namespace

bool excellon_normalise(LayerFile& drill, DrillBoard* board) {
  move_body_tools(drill);
  DrillFormat format = read_header(drill);
  CoordinateScan scan = scan_coordinates(drill.lines, drill.header_count);
  if (!scan.decimal && board != nullptr && board->known && format_undeclared(format, scan)) {
    if (board->find_pads) {
      board->find_pads(board->pads);
      board->find_pads = nullptr;
      sort_pads(*board);
    }
    if (auto guessed = guess_drill_format(drill, format, *board)) {
      format = *guessed;
      report(Warning, "Drill file coordinate format decided from its holes: %s %d:%d %s, file '%s'.",
             format.unit == Unit::MM ? "metric" : "inch", format.integers, format.decimals,
             format.zero_mode == ZeroMode::Leading ? "LZ" : "TZ", drill.name.c_str());
    }
  }
  if (format.unit == Unit::None) {
    report(Error, "No unit set in Excellon file '%s' (assuming 'inch').", drill.name.c_str());
  }
  if ((format.plating & kPlatingNonPlated) && (format.plating & kPlatingPlated)) {
    report(Error, "Drill files contains both plated and non-plated holes, file '%s'.", drill.name.c_str());
  }
  if (scan.decimal) return true;
  if (!settle_format(format, scan, drill.name)) return false;

  LayerLines lines = rewrite_header(drill, format.unit);
  size_t header_count = lines.size();
  rewrite_body(drill, format, lines);
  drill.lines = std::move(lines);
  drill.header_count = header_count;
  report(Info, "Converted drill file to decimal mode, file '%s'.", drill.name.c_str());
  return true;
}

Unit excellon_unit(const LayerFile& drill) {
  size_t n = std::min(drill.header_count + 1, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    if (Unit unit = unit_statement(drill.lines[i].text); unit != Unit::None) return unit;
  }
  return Unit::None;
}

}  // namespace kestrow
