#include "jobfile/jobfile.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "layers/text.h"

namespace kestrow {
namespace {

constexpr size_t kMaxFileFunction = 127;
constexpr char kJobStart[] = "{\"header\":";

// The first ten bytes of the file above 32, wherever blanks and line ends stand between them.
std::string leading_visible_bytes(const std::string& path) {
  std::string collected;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr) return collected;
  char chunk[256];
  while (collected.size() < 10) {
    size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    for (size_t i = 0; i < got && collected.size() < 10; ++i) {
      if (static_cast<unsigned char>(chunk[i]) > 32) collected.push_back(chunk[i]);
    }
  }
  return collected;
}

// The document's "FilesAttributes" array, or nullptr.
JsonArray* files_attributes(const JsonValue* document) {
  return json_object_find_array(json_as_object(document), "FilesAttributes");
}

// The object `second` inside the object `first` of the document's top, or nullptr.
JsonObject* object_at(const JsonValue* document, const char* first, const char* second) {
  return json_object_find_object(json_object_find_object(json_as_object(document), first), second);
}

// A string member of an entry, cut to `limit` bytes; empty when the entry or member is missing or no text.
std::string entry_text(const JsonObject* entry, const char* name, size_t limit) {
  const char* text = json_object_find_string(entry, name);
  if (text == nullptr) return {};
  std::string result(text);  // a zero byte ends the text
  if (result.size() > limit) result.resize(limit);
  return result;
}

// A write that fails answers false rather than success: after a failed first version the run keeps no
// panel job path, so it never goes on updating a file that does not exist or is out of date.
bool write_job(const JsonValue* document, const std::string& path) {
  return json_write_file_pretty(document, path.c_str()) == 0;
}

void put_entry(JsonObject* entry, const std::string& path, const LayerFile& layer) {
  json_object_put_string(entry, "Path", path.c_str());
  json_object_put_string(entry, "FileFormat", layer.type == FileGerber ? "Gerber" : "NC");
  if (layer.file_function) json_object_put_string(entry, "FileFunction", layer.file_function->c_str());
}

}  // namespace

// "/" separates directories as "\" does: job files are also made and named on systems that use it, and
// 'jobs/board.gbrjob' must give 'jobs/panel_board.gbrjob', not 'panel_jobs/board.gbrjob'.
size_t jobfile_directory_length(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::string jobfile_base_name(const std::string& path) { return path.substr(jobfile_directory_length(path)); }

bool jobfile_is_job_file(const std::string& path) {
  if (!equals_ignore_case(leading_visible_bytes(path), kJobStart)) return false;
  JsonPtr document(json_read_file_commented(path.c_str()));
  return files_attributes(document.get()) != nullptr;
}

bool jobfile_load(const std::string& job_path_in) {
  JsonPtr document(json_read_file_commented(job_path_in.c_str()));
  const JsonArray* files = files_attributes(document.get());
  bool loaded = false;
  for (size_t i = 0; i < json_array_count(files); ++i) {
    const JsonObject* entry = json_array_at_object(files, i);
    std::optional<std::string> file_function = entry_text(entry, "FileFunction", kMaxFileFunction);
    // The path is used whole: a cut path would name some other file.
    std::string path = entry_text(entry, "Path", std::string::npos);
    loaded = excellon_is_drill_file(path) ? excellon_load(path, file_function)
                                          : load_gerber_file(path, file_function);
    if (!loaded) break;
  }
  return loaded;
}

std::optional<std::string> jobfile_panel_path(const std::string& job_file_path) {
  size_t directory = jobfile_directory_length(job_file_path);
  // Only the file name changes, so the panel job file lands beside the input. A name too long to keep
  // whole is refused rather than cut: a cut name could be the input itself or another panel file.
  std::string output = job_file_path.substr(0, directory) + "panel_" + job_file_path.substr(directory);
  if (output.size() > kMaxJobPath) return std::nullopt;
  return output;
}

bool jobfile_prepare_output(std::string& job_path, const std::string& job_file_path) {
  job_path.clear();
  std::optional<std::string> output = jobfile_panel_path(job_file_path);
  if (!output) return false;
  JsonPtr document(json_read_file_commented(job_file_path.c_str()));
  if (document == nullptr) return false;
  if (JsonObject* software = object_at(document.get(), "Header", "GenerationSoftware")) {
    json_object_put_string(software, "Vendor", "Morvanta");
    json_object_put_string(software, "Application", "Kestrower");
    json_object_put_number(software, "Version", 0.4);
  }
  if (!write_job(document.get(), *output)) return false;
  job_path = *output;
  return true;
}

bool jobfile_set_panel_size(const std::string& job_path, int columns, int rows, PointMM panel_size) {
  JsonPtr document(json_read_file_commented(job_path.c_str()));
  if (document == nullptr) return false;
  if (JsonObject* size = object_at(document.get(), "GeneralSpecs", "Size")) {
    json_object_put_number(size, "X", panel_size.x);
    json_object_put_number(size, "Y", panel_size.y);
  }
  if (JsonObject* software = object_at(document.get(), "Header", "GenerationSoftware")) {
    char comment[64];
    std::snprintf(comment, sizeof comment, "Panel: %ld x %ld", static_cast<long>(columns),
                  static_cast<long>(rows));
    json_object_put_string(software, "Comment", comment);
  }
  return write_job(document.get(), job_path);
}

bool jobfile_add_file(const std::string& job_path, const std::string& panel_file, const LayerFile& layer) {
  std::string wanted = jobfile_base_name(layer.name);
  std::string new_name = jobfile_base_name(panel_file);
  JsonPtr document(json_read_file_commented(job_path.c_str()));
  if (document == nullptr) return false;
  if (JsonArray* files = files_attributes(document.get())) {
    JsonObject* match = nullptr;
    for (size_t i = 0; i < json_array_count(files) && match == nullptr; ++i) {
      JsonObject* entry = json_array_at_object(files, i);
      const JsonValue* path = json_object_find(entry, "Path");
      if (json_type_of(path) == JsonTypeString &&
          std::string_view(json_as_string(path), json_string_length(path)) == wanted) {
        match = entry;
      }
    }
    if (match != nullptr) {
      put_entry(match, new_name, layer);
    } else {
      JsonPtr entry(json_new_object());
      put_entry(json_as_object(entry.get()), new_name, layer);
      if (json_array_push(files, entry.get()) == 0) entry.release();
    }
  }
  return write_job(document.get(), job_path);
}

}  // namespace kestrow
