#include "excellon/drill_tools.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

#include "excellon/excellon_file.h"
#include "excellon/excellon_format.h"
#include "excellon/excellon_load.h"
#include "layers/number_format.h"
#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

namespace {

/// A tool definition taken apart.
struct ToolDefinition {
  int number = 0;
  std::optional<double> diameter;  // absent without "C" or without a readable number after it
};

// The tool number saturates one below INT_MAX, so that the next free number is always representable.
ToolDefinition parse_tool(std::string_view line) {
  ToolDefinition tool;
  size_t p = 1;
  long long number = 0;
  while (p < line.size() && is_digit(line[p])) {
    number = std::min<long long>(number * 10 + (line[p] - '0'), INT_MAX - 1);
    ++p;
  }
  tool.number = static_cast<int>(number);
  if (p < line.size() && line[p] == 'C') {
    double diameter = 0.0;
    const char* begin = line.data() + p + 1;
    const char* end = line.data() + line.size();
    auto [rest, error] = std::from_chars(begin, end, diameter, std::chars_format::fixed);
    if (error == std::errc() && rest != begin) tool.diameter = diameter;
  }
  return tool;
}

}  // namespace

int drill_tool_find(const LayerFile& drill, double diameter_mm, double tolerance_mm) {
  Unit unit = excellon_unit(drill);
  double diameter = mm_to_file_value(diameter_mm, unit);
  double tolerance = mm_to_file_value(tolerance_mm, unit);
  size_t n = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    if (!is_tool_definition(drill.lines[i].text)) continue;
    ToolDefinition tool = parse_tool(drill.lines[i].text);
    if (!tool.diameter) continue;
    double c = *tool.diameter;
    if (c - tolerance <= diameter && diameter <= c + tolerance) return tool.number;
  }
  return 0;
}

int drill_tool_add(LayerFile& drill, double diameter_mm) {
  int largest = 0;
  std::optional<size_t> last_tool;
  size_t n = std::min(drill.header_count, drill.lines.size());
  for (size_t i = 0; i < n; ++i) {
    if (!is_tool_definition(drill.lines[i].text)) continue;
    largest = std::max(largest, parse_tool(drill.lines[i].text).number);
    last_tool = i;
  }
  int number = largest + 1;
  char text[kNumberBuffer + 32];
  size_t length = 0;
  text[length++] = 'T';
  length += format_int(text + length, number);
  text[length++] = 'C';
  length += format_fixed(text + length, mm_to_file_value(diameter_mm, excellon_unit(drill)), 4);
  std::string_view definition(text, length);
  if (last_tool) {
    // After the header's last statement insert_line would leave the definition outside the header.
    size_t at = insert_line(drill, *last_tool + 1, definition);
    if (at >= drill.header_count) drill.header_count = at + 1;
  } else if (n > 0 && is_end_of_drill_header(drill.lines[n - 1].text)) {
    insert_line(drill, n - 1, definition);
  } else {
    // A header without end statement (a file of a lone "M48", say) gets the definition at its end rather
    // than in front of its last statement, which would put a tool ahead of "M48".
    insert_line(drill, n, definition);
    drill.header_count = n + 1;
  }
  return number;
}

}  // namespace kestrow
