#include "excellon/excellon_load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "excellon/excellon_file.h"
#include "excellon/excellon_format.h"
#include "excellon/excellon_line_reader.h"
#include "layers/layer_name.h"
#include "layers/member_files.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

std::optional<std::string> drill_function_from_name(std::string_view path) {
  auto named = drill_function_by_name(path);
  if (!named) return std::nullopt;
  return std::move(named->function);
}

std::optional<std::string> drill_function_from_plating(int plating) {
  if (plating & kPlatingPlated) return "Plated,*,PTH";  // a file with both kinds holds the plated holes
  if (plating & kPlatingNonPlated) return "NonPlated,*,NPTH";
  return std::nullopt;
}

std::optional<std::string_view> drill_function_attribute(std::string_view line) {
  if (!line.starts_with("; #@!")) return std::nullopt;
  std::string_view rest = line.substr(5);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  constexpr std::string_view kAttribute = "TF.FileFunction";
  if (!rest.starts_with(kAttribute)) return std::nullopt;
  rest.remove_prefix(kAttribute.size());
  if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
  return rest;
}

bool is_end_of_drill_header(std::string_view line) { return line == "M95" || line == "%"; }

namespace {

// What one leading line of a file says about it being a drill file.
enum class DrillSign { Yes, No, Neutral, Tool, Hole };

bool is_tool_selection(std::string_view line) {
  if (!is_tool_definition(line)) return false;
  size_t p = 1;
  while (p < line.size() && is_digit(line[p])) ++p;
  return p == line.size();
}

bool is_coordinate_line(std::string_view line) {
  size_t p = line.starts_with("G0") && line.size() > 3 ? 3 : 0;
  return p + 1 < line.size() && (line[p] == 'X' || line[p] == 'Y') &&
         (is_digit(line[p + 1]) || line[p + 1] == '-' || line[p + 1] == '+' || line[p + 1] == '.');
}

DrillSign drill_sign(std::string_view line) {
  if (line.find('*') != std::string_view::npos) return DrillSign::No;  // every Gerber statement ends in one
  if (line == "M48" || line == "M71" || line == "M72" || unit_statement(line) != Unit::None) return DrillSign::Yes;
  if (is_tool_definition(line) && line.find('C') != std::string_view::npos) return DrillSign::Yes;
  if (is_tool_selection(line)) return DrillSign::Tool;
  if (is_coordinate_line(line)) return DrillSign::Hole;
  for (std::string_view neutral : {"%", "G90", "G05", "M95", "M30", "M00", "LZ", "TZ", "ICI,", "FMAT,", "VER,"}) {
    if (neutral.ends_with(',') ? line.starts_with(neutral) : line == neutral) return DrillSign::Neutral;
  }
  return DrillSign::No;
}

bool has_drill_extension(std::string_view path) {
  std::string name = to_lower_ascii(base_name_of(path));
  for (std::string_view extension : {".drl", ".drd", ".txt", ".xln", ".exc", ".tap", ".ncd", ".cnc", ".npt"}) {
    if (name.ends_with(extension)) return true;
  }
  return false;
}

}  // namespace

void excellon_read_lines(LayerFile& file) {
  ExcellonLineReader reader{file.source};
  std::string_view line;
  DrillFormat comments;
  // The header runs to the last end-of-header statement before the first tool selection or hole, so that
  // a "%" written in front of "M48" or a unit line does not end it; without such a statement it runs to the
  // first selection or hole, and a file without either is all header.
  std::optional<size_t> last_end;
  std::optional<size_t> first_hole;
  while (excellon_read_line(reader, line)) {
    line = excellon_trim(line);
    if (auto function = drill_function_attribute(line)) file.file_function = std::string(*function);
    if (line.starts_with(';')) read_drill_header_line(comments, line);
    if (!first_hole) {
      if (is_tool_selection(line) || is_coordinate_line(line)) {
        first_hole = file.lines.size();
      } else if (is_end_of_drill_header(line)) {
        last_end = file.lines.size();
      }
    }
    file.lines.push_back(LayerLine{line});
  }
  file.header_count = last_end ? *last_end + 1 : first_hole.value_or(file.lines.size());
  file.plating_marks = comments.plating;
}

bool is_drill_header_line(std::string_view line) { return drill_sign(line) == DrillSign::Yes; }

// Reads only the leading part of the file: the test runs on every Gerber file of the run too, and those can
// be large; a Gerber file shows its "*" on its first statement.
bool excellon_is_drill_file(const std::string& path) {
  std::string data;
  if (!read_file_head(path, kDrillTestBytes, data)) return false;
  return excellon_is_drill_file(path, data);
}

bool excellon_is_drill_file(std::string_view path, std::string_view bytes) {
  ExcellonLineReader reader{bytes.substr(0, kDrillTestBytes)};
  std::string_view line;
  bool tool = false;
  bool holes = false;
  bool program = false;
  while (excellon_read_line(reader, line)) {
    line = excellon_trim(line);
    if (line.empty() || line.front() == ';') continue;
    switch (drill_sign(line)) {
      case DrillSign::Yes: return true;
      case DrillSign::No: return false;
      case DrillSign::Tool: tool = true; break;
      case DrillSign::Hole: holes = true; break;
      case DrillSign::Neutral: program = true; break;
    }
    // An NC program without a header ("%", "G90", tool selections and hits) is a drill file by content.
    if (program && tool && holes) return true;
  }
  // Holes without any tool: only a drill file's name makes it one.
  return holes && has_drill_extension(path);
}

bool excellon_load(LayerStore& store, const std::string& path, const std::optional<std::string>& file_function) {
  return excellon_load(store, path, read_input(path), file_function);
}

bool excellon_load(LayerStore& store, const std::string& path, InputBytes input,
                   const std::optional<std::string>& file_function) {
  if (!input.read_whole()) {
    report(Error, "Failed to open Excellon file '%s': %s.", path.c_str(), std::strerror(input.error));
    return false;
  }
  LayerFile* file = store.create(path, FileType::Drill);
  if (file == nullptr) {
    report(Error, "Failed read file '%s' (memory allocation error).", path.c_str());
    return false;
  }
  // The lines are views into the file's own bytes, so they are made only after the bytes have moved in.
  file->source = std::move(input.bytes);
  excellon_read_lines(*file);
  // The file's attribute, the job file's entry, then the plating comments, then the name; a drill file
  // that says nothing holds plated holes, as a board's main drill file does.
  if (file->file_function) {
    file->function_source = FunctionSource::Attribute;
  } else if (file_function) {
    file->file_function = file_function;
    file->function_source = FunctionSource::JobFile;
  } else if ((file->file_function = drill_function_from_plating(file->plating_marks))) {
    file->function_source = FunctionSource::PlatingComment;
  } else if (auto named = drill_function_by_name(path)) {
    file->file_function = std::move(named->function);
    file->function_source = FunctionSource::Name;
    file->named_by = std::move(named->convention);
  } else {
    file->file_function = "Plated,*,PTH";
    file->function_source = FunctionSource::Assumed;
  }
  return true;
}

}  // namespace kestrow
