#pragma once
// The Gerber job file: recognising one, loading the layer files it lists, and building the panel version
// of it in memory, to be written once with the other outputs of the run.

#include <optional>
#include <string>

#include "panel/settings.h"
#include "json/json_value.h"
#include "layers/input_files.h"
#include "layers/layer_store.h"

namespace kestrow {

/// The longest panel job file name kept (the rest of the system handles paths of up to 259 characters).
constexpr size_t kMaxJobPath = 259;

/// What a named input is to the job-file reader.
enum class JobFileCheck {
  NotJobFile,  // neither named nor shaped as a job file: the other readers try it
  JobFile,     // a JSON document with a "FilesAttributes" array
  Broken,      // meant as a job file but not one; the reason has been reported
  NotLayer,    // JSON without a "FilesAttributes" list: no layer and no job file, left out (reported)
};

/// The panel job file of a run: the input job's document with this program's changes, held in memory
/// until the output pass writes it. `name` is empty when there is no panel job file.
struct PanelJob {
  std::string name;
  JsonPtr document;
};

/// A file is meant as a job file when its name ends in ".gbrjob" (any letter case) or its first visible
/// byte, after a UTF-8 byte-order mark, is "{". Such a file must be a JSON document (comments allowed)
/// whose top object holds a "FilesAttributes" array; when it is not, an error names the file and, for
/// JSON that does not parse, the line, the column and what was expected there. JSON without any
/// "FilesAttributes" member is left out with a warning. A file that cannot be
/// opened is left to the other readers, which say so.
JobFileCheck jobfile_check(const std::string& path);

/// As above, from the input as opened once (`input`): only its start is read unless it is meant as a job
/// file, which is read whole and parsed in place (its comments are blanked in `input.bytes`). For a job
/// file, `document` (when given) receives the document, for jobfile_load() and jobfile_prepare_output() to
/// take rather than reading the file again.
JobFileCheck jobfile_check(const std::string& path, InputBytes& input, JsonPtr* document);

/// Loads every file the job lists into `store`, in order, as drill or Gerber file with the entry's file
/// function; false at the first failed load, or when the job lists no file. A listed path is opened relative
/// to the job file's folder and must lie there once its symbolic links are followed: a path that leaves the
/// folder (absolute, climbing out with "..", or through a link), a file missing there, one that is not a
/// regular file and one listed before (by any name) are refused with an error, before it is read.
bool jobfile_load(LayerStore& store, const std::string& job_file_path);

/// As above, from the job file's document as jobfile_check() read it.
bool jobfile_load(LayerStore& store, const std::string& job_file_path, const JsonValue* document);

/// Whether a path listed in a job file leaves the job file's folder: an absolute path ("/", "\" or a
/// drive letter first) or one whose ".." parts climb above where it starts.
bool jobfile_path_leaves_folder(const std::string& listed);

/// Starts the panel job file from the input job file: named "panel_" and the input's file name, in the
/// working directory, with this program as the generating software. False, with `job` empty, when there
/// is to be no panel job file.
bool jobfile_prepare_output(PanelJob& job, const std::string& job_file_path);

/// As above, from the job file's document as jobfile_check() read it, which the panel job file becomes.
bool jobfile_prepare_output(PanelJob& job, const std::string& job_file_path, JsonPtr document);

/// Records the panel size (mm) and the grid in the panel job file.
void jobfile_set_panel_size(PanelJob& job, int columns, int rows, PointMM panel_size);

/// The same for a panel of several designs: its size, and "Panel: <designs> designs, <boards> boards".
void jobfile_set_design_panel(PanelJob& job, size_t designs, size_t boards, PointMM panel_size);

/// Points the job's entry for `layer` at `panel_file`, or appends an entry when the job has none.
void jobfile_add_file(PanelJob& job, const std::string& panel_file, const LayerFile& layer);

/// Appends an entry for the V-cut file `panel_file`: a Gerber file of the function "Vcut".
void jobfile_add_vcut(PanelJob& job, const std::string& panel_file);

/// The panel job file's bytes (pretty JSON); nothing when it cannot be made.
std::optional<std::string> jobfile_text(const PanelJob& job);

/// The panel job file's name: "panel_" and the input's file name; nothing when that is longer than
/// kMaxJobPath.
std::optional<std::string> jobfile_panel_path(const std::string& job_file_path);

}  // namespace kestrow
