#include "jobfile/jobfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "layers/layer_name.h"
#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/member_files.h"
#include "layers/ordered_work.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/version.h"

namespace kestrow {
namespace {

constexpr size_t kMaxFileFunction = 127;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text of a job file without the byte-order mark some editors put before it.
std::string_view without_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

// A job file's document (comments allowed) parsed in `bytes`, whose comments are blanked; nullptr when it
// cannot be parsed. A job file holds no more than its own bytes and its values at any time.
template <class Bytes>
JsonPtr parse_document(Bytes& bytes, JsonReadError* error = nullptr) {
  size_t mark = bytes.size() - without_mark(bytes).size();
  return JsonPtr(json_read_text_commented_in_place(bytes.data() + mark, error));
}

// The document of the job file at `path`, read once; nullptr when it cannot be read or parsed.
JsonPtr read_document(const std::string& path) {
  std::string bytes;
  if (!read_file_bytes(path, bytes)) return nullptr;
  return parse_document(bytes);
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
bool shaped_as_json(InputBytes& input) {
  size_t seen = 0;
  for (size_t limit = 4096;; limit *= 2) {
    std::string_view bytes = input.head(limit);
    std::string_view text = without_mark(bytes);
    for (size_t at = std::max(seen, bytes.size() - text.size()); at < bytes.size(); ++at) {
      if (static_cast<unsigned char>(bytes[at]) > 32) return bytes[at] == '{';
    }
    if (bytes.size() < limit) return false;
    seen = bytes.size();
  }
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

}  // namespace

// "/" separates directories as "\" does: job files are also made and named on systems that use it.
JobFileCheck jobfile_check(const std::string& path) {
  InputBytes input = open_input(path);
  return jobfile_check(path, input, nullptr);
}

JobFileCheck jobfile_check(const std::string& path, InputBytes& input, JsonPtr* document_out) {
  if (!named_as_job_file(path) && !shaped_as_json(input)) return JobFileCheck::NotJobFile;
  // A file that cannot be read is left to the other readers, which say why.
  if (!input.read_whole()) return JobFileCheck::NotJobFile;
  FileBytes& bytes = input.bytes;
  JsonReadError error;
  JsonPtr document = parse_document(bytes, &error);
  std::string_view text = without_mark(bytes);
  if (error.too_large) {
    report(Error,
           "File '%s' is not a valid job file: its JSON values would take more than %zu MiB, more than a file "
           "of its size may (stopped at line %zu, column %zu).",
           path.c_str(), error.memory_limit >> 20, error.line, error.column);
    return JobFileCheck::Broken;
  }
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
  if (document_out != nullptr) *document_out = std::move(document);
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

// The path with every symbolic link followed and "." and ".." taken out; nothing when it cannot be
// resolved (errno tells why).
std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> full(::realpath(path.c_str(), nullptr), &std::free);
  if (full == nullptr) return std::nullopt;
  return std::string(full.get());
}

// Whether the resolved `path` is `folder` or lies below it.
bool lies_in(const std::string& path, const std::string& folder) {
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

// One entry of the list as the loaders get it: the path to open and its function, or why it is refused.
struct ListedFile {
  std::string path;
  std::optional<std::string> file_function;
  std::string key;      // the same for every name of one file: device and inode, or the member's name
  std::string problem;  // the error message when the entry is refused
  bool known = false;   // already loaded under this name (named on the command line before the job file)
  // A file on disk, opened when the entry is checked and read whole when it is loaded: the identity the
  // check asks for and the bytes the loader reads are one file's.
  std::unique_ptr<InputFile> file;
};

template <class... Args>
std::string message(const char* format, Args... args) {
  int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return format;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

// Board sets come from others: a job file must not reach for files of the user's that lie elsewhere, which
// would then travel to a board house inside the panel files. So a listed path is taken in the job file's
// folder only, and only when it still lies there once every symbolic link on the way is followed; and it
// must be a regular file (a FIFO would block the run, /dev/zero would never end).
ListedFile resolve_entry(const std::string& job_file_path, const JsonObject* entry) {
  ListedFile listed_file;
  listed_file.file_function = entry_text(entry, "FileFunction", kMaxFileFunction);
  // The path is used whole: a cut path would name some other file.
  std::string listed = entry_text(entry, "Path", std::string::npos);
  const char* job = job_file_path.c_str();
  const std::string outside = message(
      "Job file '%s' lists '%s', which lies outside the job file's folder; it is not read.", job, listed.c_str());
  if (jobfile_path_leaves_folder(listed)) {
    listed_file.problem = outside;
    return listed_file;
  }
  const size_t directory = file_name_start(job_file_path);
  listed_file.path = job_file_path.substr(0, directory) + listed;
  if (member_file(job_file_path) != nullptr) {
    // A job file inside an archive lists the archive's members only; they hold no links.
    listed_file.path = member_file_name(listed_file.path).value_or(listed_file.path);
    if (member_file(listed_file.path) == nullptr) {
      listed_file.problem =
          message("Job file '%s' lists '%s', which is not in the job file's folder.", job, listed.c_str());
    }
    listed_file.key = listed_file.path;
    return listed_file;
  }
  std::optional<std::string> folder = real_path(directory == 0 ? std::string(".") : job_file_path.substr(0, directory));
  std::optional<std::string> file = real_path(listed_file.path);
  if (!file) {
    listed_file.problem =
        errno == ENOENT || errno == ENOTDIR
            ? message("Job file '%s' lists '%s', which is not in the job file's folder.", job, listed.c_str())
            : message("Job file '%s' lists '%s', which cannot be opened: %s.", job, listed.c_str(),
                      std::strerror(errno));
    return listed_file;
  }
  if (!folder || !lies_in(*file, *folder)) {
    listed_file.problem = outside;
    return listed_file;
  }
  auto input = std::make_unique<InputFile>();
  if (!input->open(listed_file.path)) {
    listed_file.problem = *input->kind() != '\0' ? message("File '%s' is %s, not a regular file; it is not read.",
                                                           listed_file.path.c_str(), input->kind())
                                                 : message("Job file '%s' lists '%s', which cannot be opened: %s.", job,
                                                           listed.c_str(), std::strerror(input->error()));
    return listed_file;
  }
  const InputIdentity id = input->identity();
  listed_file.key = std::to_string(id.device) + ":" + std::to_string(id.inode);
  listed_file.file = std::move(input);
  return listed_file;
}

// Reads the entry's file whole, closes it, and loads it as what its bytes show.
bool load_entry(LayerStore& store, ListedFile& listed) {
  InputBytes input = listed.file ? read_input(std::move(listed.file)) : read_input(listed.path);
  const bool drill = input.ok() && excellon_is_drill_file(listed.path, input.bytes);
  return drill ? excellon_load(store, listed.path, std::move(input), listed.file_function)
               : load_gerber_file(store, listed.path, std::move(input), listed.file_function);
}

}  // namespace

bool jobfile_load(LayerStore& store, const std::string& job_file_path) {
  return jobfile_load(store, job_file_path, read_document(job_file_path).get());
}

bool jobfile_load(LayerStore& store, const std::string& job_file_path, const JsonValue* document) {
  const JsonArray* files = files_attributes(document);
  const size_t count = json_array_count(files);
  // The listed files are read on several threads, each into a store of its own; they join the run's
  // store, and their messages are shown, in the order of the list, up to the first that fails. Each entry
  // is checked on this thread before it is handed out: one that is refused (outside the folder, missing,
  // no regular file, or a file listed before) ends the list there, and is reported once the files before
  // it are, so a list of one file named thousands of times never holds more than one copy of it.
  std::vector<ListedFile> listed(count);
  std::vector<LayerStore> loaded_into(count);
  std::vector<char> loaded(count, 0);
  std::map<std::string, size_t> seen;  // each file's first entry, by its key
  std::optional<size_t> refused;
  bool all_loaded = count > 0;
  OrderedSteps steps;
  steps.count = count;
  steps.start = [&](size_t i) {
    listed[i] = resolve_entry(job_file_path, json_array_at_object(files, i));
    if (listed[i].problem.empty()) {
      auto [known, fresh] = seen.try_emplace(listed[i].key, i);
      if (!fresh) {
        const size_t j = known->second;
        listed[i].problem =
            message("Job file '%s' lists the same file twice: '%s' (entry %zu) and '%s' (entry %zu).",
                    job_file_path.c_str(), listed[j].path.c_str(), j + 1, listed[i].path.c_str(), i + 1);
      }
    }
    // A file named before the job file is the same input: it is skipped as a file named twice is, instead
    // of being loaded again as a second layer of the same kind.
    if (listed[i].problem.empty() && store.find(listed[i].path) != nullptr) listed[i].known = true;
    if (listed[i].known) listed[i].file.reset();
    if (listed[i].problem.empty()) return true;
    listed[i].file.reset();
    refused = i;
    return false;
  };
  steps.work = [&](size_t i) { loaded[i] = listed[i].known || load_entry(loaded_into[i], listed[i]) ? 1 : 0; };
  steps.finish = [&](size_t i) {
    if (listed[i].known)
      report(Warning, "File '%s' is included multiple times, it is skipped.", listed[i].path.c_str());
    store.take(loaded_into[i]);
    if (loaded[i] == 0) all_loaded = false;
    return all_loaded;
  };
  const size_t finished = run_ordered(steps, worker_count());
  if (all_loaded && refused && finished == *refused) {
    report(Error, "%s", listed[*refused].problem.c_str());
    return false;
  }
  return finished == count && all_loaded;
}

std::optional<std::string> jobfile_panel_path(const std::string& job_file_path) {
  // The panel job file lands in the working directory with the panel files it lists. A name too long to
  // keep whole is refused rather than cut: a cut name could be another panel file.
  std::string output = "panel_" + std::string(base_name_of(job_file_path));
  if (output.size() > kMaxJobPath) return std::nullopt;
  return output;
}

bool jobfile_prepare_output(PanelJob& job, const std::string& job_file_path) {
  return jobfile_prepare_output(job, job_file_path, read_document(job_file_path));
}

bool jobfile_prepare_output(PanelJob& job, const std::string& job_file_path, JsonPtr document) {
  job = PanelJob{};
  std::optional<std::string> output = jobfile_panel_path(job_file_path);
  if (!output || document == nullptr) return false;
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

void jobfile_set_design_panel(PanelJob& job, size_t designs, size_t boards, PointMM panel_size) {
  jobfile_set_panel_size(job, 1, 1, panel_size);
  if (JsonObject* software = object_at(job.document.get(), "Header", "GenerationSoftware")) {
    char comment[80];
    std::snprintf(comment, sizeof comment, "Panel: %zu designs, %zu boards", designs, boards);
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
