#include "excellon/excellon_load.h"

#include <cstdio>
#include <memory>

#include "driver/report.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_format.h"
#include "excellon/excellon_line_reader.h"
#include "layers/layer_name.h"
#include "layers/text.h"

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

void excellon_read_lines(LayerFile& file) {
  ExcellonLineReader reader{file.source};
  std::string_view line;
  bool header_done = false;
  DrillFormat comments;
  while (excellon_read_line(reader, line)) {
    line = excellon_trim(line);
    file.lines.push_back(LayerLine{line});
    if (auto function = drill_function_attribute(line)) file.file_function = std::string(*function);
    if (line.starts_with(';')) read_drill_header_line(comments, line);
    if (!header_done) {
      ++file.header_count;
      header_done = is_end_of_drill_header(line);
    }
  }
  file.plating_marks = comments.plating;
}

// Reads only as far as the first statement that is not a comment: the test runs on every Gerber file of
// the run too, and those can be large.
bool excellon_is_drill_file(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  std::string data;
  char chunk[4096];
  size_t resume = 0;  // where the line that may go on in the next chunk begins
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    bool end = n == 0;
    data.append(chunk, n);
    ExcellonLineReader reader{data, resume};
    std::string_view line;
    for (;;) {
      size_t start = reader.position;
      if (!excellon_read_line(reader, line)) {
        if (end) return false;
        // Only blanks up to the end of the piece: go on from here, not from an older line start, or a file
        // whose pieces all end between lines would be read again from its start for every piece.
        resume = start;
        break;
      }
      if (!end && reader.position >= data.size()) {
        resume = start;  // its end may still be coming
        break;
      }
      if (line.empty() || line.front() != ';') return excellon_trim(line) == "M48";
    }
  }
}

bool excellon_load(const std::string& path, const std::optional<std::string>& file_function) {
  std::string bytes;
  if (!read_file_bytes(path, bytes)) {
    report(Error, "Failed to open Excellon file '%s'.", path.c_str());
    return false;
  }
  LayerFile* file = create_layer_file(path, FileDrill);
  if (file == nullptr) {
    report(Error, "Failed read file '%s' (memory allocation error).", path.c_str());
    return false;
  }
  file->file_function = file_function;
  // The lines are views into the file's own bytes, so they are made only after the bytes have moved in.
  file->source = std::move(bytes);
  excellon_read_lines(*file);
  // The file's attribute or the job file's entry, then the plating comments, then the name; a drill file
  // that says nothing holds plated holes, as a board's main drill file does.
  if (!file->file_function) file->file_function = drill_function_from_plating(file->plating_marks);
  if (file->file_function) {
    file->function_source = SourceFile;
  } else if (auto named = drill_function_by_name(path)) {
    file->file_function = std::move(named->function);
    file->function_source = SourceName;
    file->named_by = std::move(named->convention);
  } else {
    file->file_function = "Plated,*,PTH";
    file->function_source = SourceAssumed;
  }
  return true;
}

}  // namespace kestrow
