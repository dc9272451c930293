#pragma once
// The Gerber job file: recognising one, loading the layer files it lists, and keeping a panel version of
// it beside it. The panel job file is re-read, changed and rewritten whole at every update; nothing here
// prints (the loaders report their own errors).

#include <optional>
#include <string>

#include "driver/settings.h"
#include "layers/layer_store.h"

namespace kestrow {

/// The longest panel job file path kept (the rest of the system handles paths of up to 259 characters).
constexpr size_t kMaxJobPath = 259;

/// Whether the file begins like a JSON object whose first member is "Header" (blanks and letter case
/// ignored) and holds a "FilesAttributes" array.
bool jobfile_is_job_file(const std::string& path);

/// Loads every file the job lists, in order, as drill or Gerber file with the entry's file function;
/// false at the first failed load, or when the job lists no file.
bool jobfile_load(const std::string& job_path_in);

/// Sets `job_path` to the panel job file beside the input ("panel_" before the input's file name) and
/// writes its first version, with this program as the generating software. False, with `job_path` empty,
/// when there is to be no panel job file.
bool jobfile_prepare_output(std::string& job_path, const std::string& job_file_path);

/// Records the panel size (mm) and the grid in the panel job file.
bool jobfile_set_panel_size(const std::string& job_path, int columns, int rows, PointMM panel_size);

/// Points the job's entry for `layer` at `panel_file`, or appends an entry when the job has none.
bool jobfile_add_file(const std::string& job_path, const std::string& panel_file, const LayerFile& layer);

/// The length of the directory part of `path`: up to and including its last "\" or "/".
size_t jobfile_directory_length(const std::string& path);

/// The part of `path` after its directory part.
std::string jobfile_base_name(const std::string& path);

/// The panel job file's path: the input's directory part, "panel_", then its file name; nothing when that
/// is longer than kMaxJobPath.
std::optional<std::string> jobfile_panel_path(const std::string& job_file_path);

}  // namespace kestrow
