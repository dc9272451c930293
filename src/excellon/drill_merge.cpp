/*
 * Rewrites drill files in place so that several merge into one output. convert_drill_for_merge
 * goes line by line. In the header it replaces the unit statement and maps each tool definition
 * onto the shared DrillToolTable, recording old-to-merged numbers in a map. Body lines then go
 * through convert_body_line, which needs that map, so the header must be handled first. The table
 * accumulates over successive files. write_merged_drill_header finally writes the first file's
 * header with the whole table in place of its own definitions.
 */
#include "excellon/drill_merge.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "excellon/excellon_file.h"
#include "excellon/excellon_format.h"
#include "excellon/excellon_load.h"
#include "layers/exact_decimal.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// "T<n>" at the start of `line`: the number and where its digits end; nothing when the line starts otherwise.
std::optional<std::pair<int, size_t>> tool_number(std::string_view line) {
  // Returns where the digits end so callers can keep the rest of the line; "T12C0.5" gives {12,
  // 3}.
  if (line.size() < 2 || line[0] != 'T' || !is_digit(line[1])) return std::nullopt;
  size_t end = 1;
  while (end < line.size() && is_digit(line[end])) ++end;
  int number = 0;
  std::from_chars(line.data() + 1, line.data() + end, number);
  return std::pair{number, end};
}

// A diameter as the tool table writes it: always with a point, since a reader may take a bare "3" in the
// file's number format (3 thousandths of an inch, say) rather than as 3 units.
std::string diameter_text(const std::string& plain) {
  // "3" becomes "3.0"; "1.27" stays as it is.
  return plain.find('.') == std::string::npos ? plain + ".0" : plain;
}

int tool_for(DrillToolTable& tools, const std::string& diameter) {
  // Matching is by exact string, so diameters must be normalised (plain_decimal) before they come
  // here. Tool numbers are the 1-based position in the table.
  auto it = std::find(tools.diameters.begin(), tools.diameters.end(), diameter);
  if (it != tools.diameters.end()) return static_cast<int>(it - tools.diameters.begin()) + 1;
  tools.diameters.push_back(diameter);
  return static_cast<int>(tools.diameters.size());
}

// A value of the file's unit in the merged unit.
std::optional<std::string> converted(std::string_view value, bool inch_to_mm) {
  // A failed inch conversion yields nothing, which callers report as an unmergeable line.
  return inch_to_mm ? inch_as_mm(value) : std::optional<std::string>(std::string(value));
}

// A body line with every X, Y, I, J and A value converted; tool selections renumbered.
bool convert_body_line(std::string_view line, bool inch_to_mm, const std::map<int, int>& renumbered, std::string& out) {
  out.clear();
  // Empty lines and ';' comments pass through unchanged.
  if (line.empty() || line[0] == ';') {
    out.assign(line);
    return true;
  }
  if (auto tool = tool_number(line)) {
    // T0 is copied as is.
    if (tool->first == 0) {
      out.assign(line);
      return true;
    }
    auto it = renumbered.find(tool->first);
    // A selection of a tool the header never defined cannot be renumbered, so the line fails, as
    // "T4" does in the tests.
    if (it == renumbered.end()) return false;
    out = "T" + std::to_string(it->second);
    out.append(line.substr(tool->second));
    return true;
  }
  size_t i = 0;
  // Splits the line into a letter and the run of digits, points and signs after it. Only X, Y, I,
  // J and A values are converted: "X0.1000Y0.2000" in inches becomes "X2.54Y5.08", while "G85" or
  // "M15" are copied.
  while (i < line.size()) {
    const char letter = line[i++];
    const size_t start = i;
    while (i < line.size() && (is_digit(line[i]) || line[i] == '.' || line[i] == '-' || line[i] == '+')) ++i;
    const std::string_view value = line.substr(start, i - start);
    out += letter;
    if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J' || letter == 'A') {
      std::optional<std::string> v = converted(value, inch_to_mm);
      if (!v) return false;
      out += *v;
    } else {
      out.append(value);
    }
  }
  return true;
}

}  // namespace

Unit merged_drill_unit(const std::vector<Unit>& units) {
  // An empty list also gives millimetres.
  return std::any_of(units.begin(), units.end(), [](Unit u) { return u == Unit::MM; }) || units.empty() ? Unit::MM
                                                                                                        : Unit::Inch;
}

bool convert_drill_for_merge(LayerFile& drill, DrillToolTable& tools) {
  // Any unit other than millimetres is handled as inches.
  const Unit unit = excellon_unit(drill) == Unit::MM ? Unit::MM : Unit::Inch;
  if (unit == Unit::MM && tools.unit == Unit::Inch) {
    report(Error, "Drill file '%s' in millimetres cannot be converted exactly to inches.", drill.name.c_str());
    return false;
  }
  const bool inch_to_mm = unit == Unit::Inch && tools.unit == Unit::MM;
  // An inch coordinate of up to 5 decimals is a millimetre value of up to 6: written with them, exactly.
  if (inch_to_mm) drill.drill_decimals = 6;
  std::map<int, int> renumbered;
  std::string out;
  // The header count is clamped so that a count beyond the lines cannot index past them.
  const size_t header = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < drill.lines.size(); ++i) {
    const std::string_view line = drill.lines[i].text;
    bool fine = true;
    if (i < header) {
      out.assign(line);
      // Either unit statement is rewritten to the merged unit, whatever the file had.
      if (line == "METRIC" || line == "INCH") out = tools.unit == Unit::MM ? "METRIC" : "INCH";
      if (is_tool_definition(line)) {
        const auto tool = tool_number(line);
        const size_t c = line.find('C');
        size_t end = c + 1;
        while (end < line.size() && (is_digit(line[end]) || line[end] == '.')) ++end;
        std::optional<std::string> mm =
            tool && c != std::string_view::npos ? converted(line.substr(c + 1, end - c - 1), inch_to_mm) : std::nullopt;
        // plain_decimal normalises the diameter, so "0.500" becomes "0.5" and matches the same
        // diameter from another file.
        std::optional<std::string> diameter = mm ? plain_decimal(*mm) : std::nullopt;
        fine = diameter.has_value();
        if (fine) {
          const int merged = tool_for(tools, *diameter);
          // For example, inch T3C0.0500 becomes 1.27 mm, which an earlier metric file made tool 2,
          // so T3 is mapped to 2.
          renumbered[tool->first] = merged;
          out = "T" + std::to_string(merged) + "C" + diameter_text(*diameter);
          out.append(line.substr(end));
        }
      }
    } else {
      fine = convert_body_line(line, inch_to_mm, renumbered, out);
    }
    // The first failing line ends the conversion, so the file may be left part converted.
    if (!fine) {
      report(Error, "Line '%.40s' of drill file '%s' cannot be merged with the other designs' drills.",
             std::string(line).c_str(), drill.name.c_str());
      return false;
    }
    // Only lines whose text changed are replaced.
    if (out != line) drill.lines[i].text = drill.keep(out);
  }
  return true;
}

void write_merged_drill_header(OutputFile& out, const LayerFile& first, const DrillToolTable& tools) {
  // The table is written exactly once: at the first tool definition, otherwise just before a
  // closing header-end statement, otherwise after the whole header.
  bool table_written = false;
  auto write_table = [&] {
    for (size_t t = 0; t < tools.diameters.size(); ++t)
      out.line("T" + std::to_string(t + 1) + "C" + diameter_text(tools.diameters[t]));
    table_written = true;
  };
  const size_t header = std::min(first.header_count, first.lines.size());
  for (size_t i = 0; i < header; ++i) {
    const std::string_view line = first.lines[i].text;
    if (is_tool_definition(line)) {
      if (!table_written) write_table();
      continue;
    }
    // For a header with no tool definitions, the table goes in front of its final header-end
    // statement.
    if (!table_written && i + 1 == header && is_end_of_drill_header(line)) write_table();
    out.line(line);
  }
  if (!table_written) write_table();
}

}  // namespace kestrow
