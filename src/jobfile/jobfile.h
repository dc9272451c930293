#pragma once
// The Gerber job file: loading the files it lists, and writing the panel job file beside it.

#include <string>

#include "driver/settings.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Whether the file's content looks like a Gerber job file.
bool jobfile_is_job_file(const std::string& path);

/// Loads every file the job file lists; false when the run cannot go on.
bool jobfile_load(const std::string& job_path_in);

/// Sets `job_path` to the panel job file beside `job_file_path` and writes its first version; false (with
/// `job_path` left empty) when it cannot be written.
bool jobfile_prepare_output(std::string& job_path, const std::string& job_file_path);

/// Records the grid and the panel size in the panel job file.
bool jobfile_set_panel_size(const std::string& job_path, int columns, int rows, PointMM panel_size);

/// Records a written panel file in the entry of the layer it was made from.
bool jobfile_add_file(const std::string& job_path, const std::string& panel_file, const LayerFile& layer);

}  // namespace kestrow
