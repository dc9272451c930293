#pragma once
// Writing files into one zip archive, the same bytes for the same files.

#include <string>
#include <vector>

#include "layers/output_file.h"
#include "layers/output_set.h"

namespace kestrow {

/// One member to write: its name in the archive and the file that holds its bytes.
struct ArchiveEntry {
  std::string name;
  std::string path;
};

/// Writes a zip archive of `entries` into `out`: the members in the byte order of their names, deflated,
/// each dated 1980-01-01 00:00 and marked as a regular file readable by all (rw-r--r--), so that the same
/// files always give the same archive, whenever and wherever it is made. False when a file cannot be read,
/// libzip cannot be loaded, or the archive cannot be made or written.
bool write_zip_archive(std::vector<ArchiveEntry> entries, OutputFile& out);

/// Puts every output of `outputs` into one archive `name` in the working directory instead of its own
/// file: the archive is written under a temporary name, the outputs' temporary files are removed, and the
/// archive is renamed into place, so that it too appears whole or not at all. False, with `failed` saying what
/// could not be written, when it cannot be done; no file of the working directory has then
/// been changed.
bool commit_as_archive(OutputSet& outputs, const std::string& name, std::string& failed);

}  // namespace kestrow
