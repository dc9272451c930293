#include "jobfile/jobfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "layers/layer_name.h"
#include "layers/member_files.h"
#include "layers/input_files.h"
#include "layers/ordered_work.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/version.h"

namespace kestrow {
namespace {

constexpr size_t kMaxFileFunction = 127;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The whole file; nothing when it cannot be opened or read.
std::optional<std::string> read_bytes(const std::string& path) {
  if (const FileBytes* member = member_file(path)) return std::string(member->data(), member->size());
  if (names_held_archive(path)) {
    errno = ENOENT;
    return std::nullopt;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr) return std::nullopt;
  note_input_file(file.get(), path);
  std::string bytes;
  char chunk[65536];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

// The text of a job file without the byte-order mark some editors put before it.
std::string_view without_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

// A job file's document (comments allowed); nullptr when it cannot be read or parsed.
JsonPtr read_document(const std::string& path, JsonReadError* error = nullptr) {
  std::optional<std::string> bytes = read_bytes(path);
  if (!bytes) return nullptr;
  std::string text(without_mark(*bytes));
  return JsonPtr(json_read_text_commented(text.c_str(), error));
}

// What the parser met where it failed, for the message.
std::string found_at(std::string_view text, size_t offset) {
  if (offset >= text.size()) return "the end of the file";
  auto byte = static_cast<unsigned char>(text[offset]);
  char found[32];
  if (byte == 0) return "a zero byte";
  if (byte > 32 && byte < 127) {
    std::snprintf(found, sizeof found, "'%c'", byte);
  } else {
    std::snprintf(found, sizeof found, "the byte 0x%02X", byte);
  }
  return found;
}

bool named_as_job_file(const std::string& path) {
  constexpr std::string_view kExtension = ".gbrjob";
  return path.size() >= kExtension.size() &&
         equals_ignore_case(std::string_view(path).substr(path.size() - kExtension.size()), kExtension);
}

// Whether the first byte above 32, after a UTF-8 byte-order mark, is "{". Only the start of the file is
// read: every Gerber and drill input passes through this test.
bool shaped_as_json(const std::string& path) {
  if (const FileBytes* member = member_file(path)) {
    std::string_view text = without_mark(std::string_view(member->data(), member->size()));
    for (char c : text) {
      if (static_cast<unsigned char>(c) > 32) return c == '{';
    }
    return false;
  }
  if (names_held_archive(path)) {
    errno = ENOENT;
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr) return false;
  char mark[3];
  size_t got = std::fread(mark, 1, sizeof mark, file.get());
  if (std::string_view(mark, got) != kByteOrderMark) std::rewind(file.get());
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
    if (c > 32) return c == '{';
  }
  return false;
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

void put_entry(JsonObject* entry, const std::string& path, const LayerFile& layer) {
  json_object_put_string(entry, "Path", path.c_str());
  json_object_put_string(entry, "FileFormat", layer.type == FileType::Gerber ? "Gerber" : "NC");
  if (layer.file_function) json_object_put_string(entry, "FileFunction", layer.file_function->c_str());
}

// Where a listed file is opened: in the job file's folder when it is there, else as written (relative
// to the working directory, as job files in the working directory have always been read). A job file
// inside an archive lists the archive's members only.
std::string listed_file_path(const std::string& job_file_path, const std::string& listed) {
  size_t directory = file_name_start(job_file_path);
  if (member_file(job_file_path) != nullptr) {
    std::string beside = job_file_path.substr(0, directory) + listed;
    return member_file_name(beside).value_or(beside);
  }
  if (directory == 0 || listed.empty()) return listed;
  std::string beside = job_file_path.substr(0, directory) + listed;
  std::error_code error;
  return std::filesystem::exists(beside, error) ? beside : listed;
}

}  // namespace

// "/" separates directories as "\" does: job files are also made and named on systems that use it.
JobFileCheck jobfile_check(const std::string& path) {
  if (!named_as_job_file(path) && !shaped_as_json(path)) return JobFileCheck::NotJobFile;
  std::optional<std::string> bytes = read_bytes(path);
  if (!bytes) return JobFileCheck::NotJobFile;
  std::string_view text = without_mark(*bytes);
  JsonReadError error;
  JsonPtr document(json_read_text_commented(std::string(text).c_str(), &error));
  if (document == nullptr) {
    report(Error, "File '%s' is not a valid job file: JSON error at line %zu, column %zu: expected %s, found %s.",
           path.c_str(), error.line, error.column, error.expected, found_at(text, error.offset).c_str());
    return JobFileCheck::Broken;
  }
  if (files_attributes(document.get()) == nullptr) {
    // A CAD tool's own JSON file (or a job file of another kind) lists no layers: it is left out. One that
    // names the list but holds no array is a broken job file.
    if (json_object_find(json_as_object(document.get()), "FilesAttributes") == nullptr) {
      report(Warning, "File '%s' is JSON without a \"FilesAttributes\" list, not a layer: it is left out.",
             path.c_str());
      return JobFileCheck::NotLayer;
    }
    report(Error, "File '%s' is JSON but not a job file: it has no \"FilesAttributes\" list.", path.c_str());
    return JobFileCheck::Broken;
  }
  return JobFileCheck::JobFile;
}

bool jobfile_path_leaves_folder(const std::string& listed) {
  if (!listed.empty() && (listed[0] == '/' || listed[0] == '\\')) return true;
  if (listed.size() >= 2 && listed[1] == ':' && std::isalpha(static_cast<unsigned char>(listed[0]))) return true;
  long depth = 0;
  size_t start = 0;
  while (start <= listed.size()) {
    size_t end = listed.find_first_of("\\/", start);
    if (end == std::string::npos) end = listed.size();
    std::string_view part = std::string_view(listed).substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

namespace {
// Loads the file of one job entry into `store`; false, after the message, when it cannot be.
bool load_entry(LayerStore& store, const std::string& job_file_path, const JsonObject* entry) {
  std::optional<std::string> file_function = entry_text(entry, "FileFunction", kMaxFileFunction);
  // The path is used whole: a cut path would name some other file.
  std::string listed = entry_text(entry, "Path", std::string::npos);
  // Board sets come from others: a job file must not reach for files of the user's that lie elsewhere,
  // which would then travel to a board house inside the panel files.
  if (jobfile_path_leaves_folder(listed)) {
    report(Error, "Job file '%s' lists '%s', which lies outside the job file's folder; it is not read.",
           job_file_path.c_str(), listed.c_str());
    return false;
  }
  std::string path = listed_file_path(job_file_path, listed);
  return excellon_is_drill_file(path) ? excellon_load(store, path, file_function)
                                      : load_gerber_file(store, path, file_function);
}
}  // namespace

bool jobfile_load(LayerStore& store, const std::string& job_file_path) {
  JsonPtr document = read_document(job_file_path);
  const JsonArray* files = files_attributes(document.get());
  const size_t count = json_array_count(files);
  // The listed files are read on several threads, each into a store of its own; they join the run's
  // store, and their messages are shown, in the order of the list, up to the first that fails.
  std::vector<LayerStore> loaded_into(count);
  std::vector<char> loaded(count, 0);
  bool all_loaded = count > 0;
  OrderedSteps steps;
  steps.count = count;
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) {
    loaded[i] = load_entry(loaded_into[i], job_file_path, json_array_at_object(files, i)) ? 1 : 0;
  };
  steps.finish = [&](size_t i) {
    store.take(loaded_into[i]);
    if (loaded[i] == 0) all_loaded = false;
    return all_loaded;
  };
  return run_ordered(steps, worker_count()) == count && all_loaded;
}

std::optional<std::string> jobfile_panel_path(const std::string& job_file_path) {
  // The panel job file lands in the working directory with the panel files it lists. A name too long to
  // keep whole is refused rather than cut: a cut name could be another panel file.
  std::string output = "panel_" + std::string(base_name_of(job_file_path));
  if (output.size() > kMaxJobPath) return std::nullopt;
  return output;
}

bool jobfile_prepare_output(PanelJob& job, const std::string& job_file_path) {
  job = PanelJob{};
  std::optional<std::string> output = jobfile_panel_path(job_file_path);
  if (!output) return false;
  JsonPtr document = read_document(job_file_path);
  if (document == nullptr) return false;
  if (JsonObject* software = object_at(document.get(), "Header", "GenerationSoftware")) {
    json_object_put_string(software, "Vendor", "Morvanta");
    json_object_put_string(software, "Application", "Kestrower");
    json_object_put_number(software, "Version", kVersion);
  }
  job.name = *output;
  job.document = std::move(document);
  return true;
}

void jobfile_set_panel_size(PanelJob& job, int columns, int rows, PointMM panel_size) {
  if (JsonObject* size = object_at(job.document.get(), "GeneralSpecs", "Size")) {
    json_object_put_number(size, "X", panel_size.x);
    json_object_put_number(size, "Y", panel_size.y);
  }
  if (JsonObject* software = object_at(job.document.get(), "Header", "GenerationSoftware")) {
    char comment[64];
    std::snprintf(comment, sizeof comment, "Panel: %ld x %ld", static_cast<long>(columns), static_cast<long>(rows));
    json_object_put_string(software, "Comment", comment);
  }
}

void jobfile_add_file(PanelJob& job, const std::string& panel_file, const LayerFile& layer) {
  const std::string wanted(base_name_of(layer.name));
  const std::string new_name(base_name_of(panel_file));
  JsonArray* files = files_attributes(job.document.get());
  if (files == nullptr) return;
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

void jobfile_add_vcut(PanelJob& job, const std::string& panel_file) {
  JsonArray* files = files_attributes(job.document.get());
  if (files == nullptr) return;
  JsonPtr entry(json_new_object());
  JsonObject* object = json_as_object(entry.get());
  json_object_put_string(object, "Path", std::string(base_name_of(panel_file)).c_str());
  json_object_put_string(object, "FileFormat", "Gerber");
  json_object_put_string(object, "FileFunction", "Vcut");
  json_object_put_string(object, "FilePolarity", "Positive");
  if (json_array_push(files, entry.get()) == 0) entry.release();
}

std::optional<std::string> jobfile_text(const PanelJob& job) {
  char* text = json_write_string_pretty(job.document.get());
  if (text == nullptr) return std::nullopt;
  std::string bytes(text);
  json_release_string(text);
  return bytes;
}

}  // namespace kestrow
