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
#include "excellon/excellon_repeat.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

namespace {

bool is_hit_or_selection(std::string_view line) {
  size_t p = coordinate_prefix_length(line);
  return is_tool_definition(line) || is_repeat_code(line) || (p < line.size() && (line[p] == 'X' || line[p] == 'Y'));
}

// Reads the header facts and drops feed and speed from the tool definitions. Unit and zero statements
// between the end of the header and the first tool or hole ("%", "G90", "M71", "T01") count too.
DrillFormat read_header(LayerFile& drill, bool& unit_after_header) {
  DrillFormat format;
  size_t n = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    std::string_view line = drill.lines[i].text;
    read_drill_header_line(format, line);
    if (auto stripped = strip_tool_parameters(line)) drill.lines[i].text = drill.keep(*stripped);
  }
  unit_after_header = false;
  for (size_t i = n; i < drill.lines.size() && !is_hit_or_selection(drill.lines[i].text); ++i) {
    std::string_view line = drill.lines[i].text;
    if (unit_statement(line) != Unit::None) unit_after_header = true;
    if (unit_statement(line) != Unit::None || line == "LZ" || line == "TZ") read_drill_header_line(format, line);
  }
  return format;
}

const char* unit_word(Unit unit) { return unit == Unit::MM ? "metric" : "inch"; }

// "inch 2:4 TZ", or "metric decimal" for a file whose numbers carry their point.
std::string format_text(const DrillFormat& format, bool decimal) {
  if (decimal) return std::string(unit_word(format.unit)) + " decimal";
  return std::string(unit_word(format.unit)) + " " + std::to_string(format.integers) + ":" +
         std::to_string(format.decimals) + " " + (format.zero_mode == ZeroMode::Leading ? "LZ" : "TZ");
}

void find_pads(DrillBoard& board) {
  if (!board.find_pads) return;
  board.find_pads(board.pads);
  board.find_pads = nullptr;
  sort_pads(board);
}

bool most_inside(const DrillFit& fit) { return fit.holes > 0 && fit.inside * 2 >= fit.holes; }

// A declared format under which most holes miss the board is wrong, or the file belongs to another
// board: the reading that puts them on the board is taken when there is one (the declared unit first),
// and the run ends when there is none. False after an error message.
bool check_declared_format(const LayerFile& drill, DrillFormat& format, DrillBoard& board, bool decimal) {
  DrillFit declared = drill_format_fit(drill, format, board);
  if (declared.holes == 0 || most_inside(declared)) return true;
  find_pads(board);
  DrillFormat open;
  open.unit = format.unit;
  open.plating = format.plating;
  std::optional<DrillFormat> found = guess_drill_format(drill, open, board);
  if (!found || !most_inside(drill_format_fit(drill, *found, board))) {
    open.unit = Unit::None;
    found = guess_drill_format(drill, open, board);
  }
  if (!found || !most_inside(drill_format_fit(drill, *found, board))) {
    report(Error,
           "Drill file format %s puts the holes outside the board, and no other format puts them on it, file '%s'.",
           format_text(format, decimal).c_str(), drill.name.c_str());
    return false;
  }
  report(Warning, "Drill file format %s puts the holes outside the board; read as %s instead, file '%s'.",
         format_text(format, decimal).c_str(), format_text(*found, decimal).c_str(), drill.name.c_str());
  if (decimal) {
    format.unit = found->unit;
  } else {
    format = *found;
  }
  return true;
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
    // Only reached without a board to decide from, in a run that ends for want of an outline: most files
    // that say nothing omit the leading zeros.
    report(Warning,
           "Drill file coordinate format is variable width, but neither leading-zero nor trailing-zero "
           "omission is specified, file '%s'.",
           name.c_str());
    format.zero_mode = ZeroMode::Trailing;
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

// Converts the body; a statement that cannot be converted stays as it is and is reported once. A repeat
// code's step is converted as a hit is, behind its count. Unit statements in front of the first hole are
// dropped: the header now says the unit.
void rewrite_body(LayerFile& drill, const DrillFormat& format, LayerLines& lines) {
  std::string converted;
  bool told = false;
  bool holes = false;
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    LayerLine line = drill.lines[i];
    holes = holes || is_hit_or_selection(line.text);
    if (!holes && unit_statement(line.text) != Unit::None) continue;
    size_t count = 0;
    if (is_repeat_code(line.text)) {
      count = 1;
      while (count < line.text.size() && is_digit(line.text[count])) ++count;
    }
    Conversion result = convert_coordinates(line.text.substr(count), format, converted);
    if (result == Conversion::Converted) converted.insert(0, line.text.substr(0, count));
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

// Whether a statement holds a coordinate word ("X" or "Y" with a number) anywhere.
bool has_coordinate_word(std::string_view line) {
  for (size_t p = 0; p + 1 < line.size(); ++p) {
    char next = line[p + 1];
    if ((line[p] == 'X' || line[p] == 'Y') && (is_digit(next) || next == '-' || next == '+' || next == '.')) {
      return true;
    }
  }
  return false;
}

// The panel moves each copy's holes by shifting the hits: a hit the writers would not recognise stays
// where the first board has it, and incremental hits would each move again. Such files are refused
// rather than drilled wrong. False after an error message.
bool body_can_be_moved(const LayerFile& drill) {
  for (size_t i = 0; i < drill.lines.size(); ++i) {
    std::string_view line = drill.lines[i].text;
    if (line == "G91" || line == "ICI,ON" || line == "ICI") {
      report(Error, "Drill file coordinates are incremental ('%s'), which cannot be panelized, file '%s'.",
             std::string(line).c_str(), drill.name.c_str());
      return false;
    }
    // Comments and operator messages are text; "G93" sets the zero point, the same for every copy.
    if (i < drill.header_count || line.starts_with(';') || line.starts_with('M') || line.starts_with("G93") ||
        !has_coordinate_word(line)) {
      continue;
    }
    size_t p = coordinate_prefix_length(line);
    if (p < line.size() && (line[p] == 'X' || line[p] == 'Y')) continue;
    report(Error, "Drill statement '%.40s' holds coordinates the panel cannot move, file '%s'.",
           std::string(line).c_str(), drill.name.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool excellon_normalise(LayerFile& drill, DrillBoard* board) {
  move_body_tools(drill);
  bool unit_after_header = false;
  DrillFormat format = read_header(drill, unit_after_header);
  const Unit header_unit = format.unit;
  CoordinateScan scan = scan_coordinates(drill.lines, drill.header_count);
  if (board != nullptr && board->known) {
    // Decimal numbers need only the unit, which the holes tell as well as the digits.
    bool undeclared = scan.decimal ? format.unit == Unit::None : format_undeclared(format, scan);
    if (!undeclared) {
      if (!check_declared_format(drill, format, *board, scan.decimal)) return false;
    } else {
      find_pads(*board);
      std::optional<DrillFormat> guessed = guess_drill_format(drill, format, *board);
      if (!guessed) {
        report(Error, "Drill file format could not be decided: no format puts the holes on the board, file '%s'.",
               drill.name.c_str());
        return false;
      }
      if (scan.decimal) {
        format.unit = guessed->unit;
        report(Warning, "Drill file unit decided from its holes: %s, file '%s'.", unit_word(format.unit),
               drill.name.c_str());
      } else {
        format = *guessed;
        report(Warning, "Drill file coordinate format decided from its holes: %s, file '%s'.",
               format_text(format, false).c_str(), drill.name.c_str());
      }
    }
  }
  if (format.unit == Unit::None) {
    // An assumption, not a failure; the run only ends when the holes then miss the board.
    report(Warning, "No unit set in Excellon file '%s' (assuming 'inch').", drill.name.c_str());
  }
  if ((format.plating & kPlatingNonPlated) && (format.plating & kPlatingPlated)) {
    // The file counts as the plated file; the panel's own holes go into the non-plated one.
    report(Info, "Drill files contains both plated and non-plated holes, file '%s'.", drill.name.c_str());
  }
  if (scan.decimal) {
    // A unit found after the header or from the holes goes into the header, where the writers look.
    if (format.unit != Unit::None && (unit_after_header || format.unit != header_unit)) {
      size_t body = drill.header_count;
      LayerLines lines = rewrite_header(drill, format.unit);
      size_t header_count = lines.size();
      bool holes = false;
      for (size_t i = body; i < drill.lines.size(); ++i) {
        holes = holes || is_hit_or_selection(drill.lines[i].text);
        if (holes || unit_statement(drill.lines[i].text) == Unit::None) lines.push_back(drill.lines[i]);
      }
      drill.lines = std::move(lines);
      drill.header_count = header_count;
    }
    return expand_repeat_codes(drill, format.unit == Unit::MM ? 3 : 4) && body_can_be_moved(drill);
  }
  if (!settle_format(format, scan, drill.name)) return false;

  LayerLines lines = rewrite_header(drill, format.unit);
  size_t header_count = lines.size();
  rewrite_body(drill, format, lines);
  drill.lines = std::move(lines);
  drill.header_count = header_count;
  if (!expand_repeat_codes(drill, format.decimals) || !body_can_be_moved(drill)) return false;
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
