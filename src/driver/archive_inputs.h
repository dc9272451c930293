#pragma once
// A zip archive among the inputs: it stands for the files inside it.

#include <functional>
#include <string>
#include <vector>

#include "layers/input_files.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Unpacks the archive `path` (`input`: the archive as opened) into memory, never onto disk, and loads its
/// members through `load`, each as an input named "<archive>:<path inside>": first the job files (named
/// ".gbrjob"), which bring the members they list, then every other member in the byte order of the names. A
/// member that is itself an archive is refused. `archives` records the archives read so far; one named again
/// is skipped with an error. False when the run must end (the reason has been reported).
bool load_archive(const std::string& path, InputBytes input, const LayerStore& store,
                  std::vector<std::string>& archives, const std::function<bool(const std::string&)>& load);

}  // namespace kestrow
