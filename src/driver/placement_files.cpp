#include "driver/placement_files.h"

#include <filesystem>
#include <system_error>

#include "driver/output_names.h"
#include "layers/report.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/text.h"
#include "placement/placement_origin.h"
#include "placement/placement_reader.h"

namespace kestrow {

namespace {

// Recognition looks at a file's first lines only; reading this much of every input keeps a large Gerber
// file from being read twice just to learn that it is not a placement file.
constexpr size_t kRecognitionBytes = 64 * 1024;

// The file's first bytes, cut after the last whole line; false when it cannot be opened.
bool read_head(const std::string& path, std::string& head) {
  if (!read_file_head(path, kRecognitionBytes, head)) return false;
  if (head.size() == kRecognitionBytes) {
    size_t end = head.find_last_of("\r\n");
    if (end != std::string::npos) head.resize(end + 1);
  }
  return true;
}

void report_read_error(const std::string& path, const PlacementError& error) {
  if (error.line == 0) {
    report(Error, "Placement file '%s': %s.", path.c_str(), error.reason.c_str());
  } else {
    report(Error, "Placement file '%s', line %zu: %s.", path.c_str(), error.line, error.reason.c_str());
  }
}

std::filesystem::path resolved(const std::string& path) {
  std::error_code error;
  auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? std::filesystem::path(path) : full;
}

}  // namespace

PlacementLoad load_placement(const std::string& path, std::vector<PlacementInput>& inputs) {
  std::string head;
  if (!read_head(path, head) || !recognise_placement(head, path)) return PlacementLoad::NotPlacement;
  std::string bytes;
  if (!read_file_bytes(path, bytes)) return PlacementLoad::NotPlacement;
  PlacementRead read = read_placement(bytes, path);
  if (!read.format) return PlacementLoad::NotPlacement;
  if (read.error || !read.file) {
    report_read_error(path, read.error.value_or(PlacementError{0, "unreadable"}));
    return PlacementLoad::Broken;
  }
  for (const PlacementInput& known : inputs) {
    if (known.path == path) {
      report(Error, "File '%s' is included multiple times, it is skipped.", path.c_str());
      return PlacementLoad::Loaded;
    }
  }
  report(Info, "Placement file '%s': %s, parts: %zu.", path.c_str(),
         std::string(placement_format_name(*read.format)).c_str(), read.file->rows.size());
  inputs.push_back({path, std::move(*read.file)});
  return PlacementLoad::Loaded;
}

void check_placement_origins(const std::vector<PlacementInput>& inputs, PointMM origin, PointMM size) {
  const PlacementBox envelope{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
  for (const PlacementInput& input : inputs) {
    PlacementOriginCheck check = check_placement_origin(input.file, envelope);
    if (check.outside == 0) continue;
    report(Warning,
           "Placement file '%s': %zu of %zu parts lie outside the board outline (up to %.1f mm, %s): it may use "
           "another origin than the Gerber files.",
           input.path.c_str(), check.outside, check.parts, check.worst, check.worst_designator.c_str());
  }
}

bool check_placement_output_names(const LayerStore& store, const std::vector<PlacementInput>& inputs,
                                  const std::string& job_path, const std::string& extra_output) {
  std::vector<std::string> others;           // every other output's name
  std::vector<std::filesystem::path> files;  // every input, and the job file
  if (!extra_output.empty()) others.push_back(extra_output);
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    others.push_back(output_name_of(file->name));
    files.push_back(resolved(file->name));
  }
  for (const PlacementInput& input : inputs) files.push_back(resolved(input.path));
  if (!job_path.empty()) files.push_back(resolved(job_path));
  for (const PlacementInput& input : inputs) {
    std::string name = output_name_of(input.path);
    for (const std::string& other : others) {
      if (equals_ignore_case(name, other)) {
        report(Error, "File '%s' and another input would both be written as '%s'.", input.path.c_str(), name.c_str());
        return false;
      }
    }
    std::filesystem::path output = resolved(name);
    for (const std::filesystem::path& file : files) {
      if (output == file) {
        report(Error, "Output file '%s' would overwrite the file '%s'.", name.c_str(), file.string().c_str());
        return false;
      }
    }
    others.push_back(name);
  }
  return true;
}

bool write_placement_outputs(OutputSet& outputs, const std::vector<PlacementInput>& inputs,
                             const std::vector<PlacementOffset>& copies,
                             const std::vector<PlacementFiducial>& fiducials, const std::string& pattern) {
  // Each file goes straight to its output, a line at a time: held whole, a panel's placement file would
  // take the copies times its input in memory.
  for (const PlacementInput& input : inputs) {
    std::string name = output_name_of(input.path);
    OutputFile out;
    if (!outputs.open(out, name)) report(Fatal, "Failure writing file '%s'.", name.c_str());
    std::optional<PlacementError> error =
        write_placement_to(input.file, copies, fiducials, pattern, [&out](std::string_view bytes) { out.put(bytes); });
    if (error) {
      report_read_error(input.path, *error);
      return false;
    }
    if (!out.close()) report(Fatal, "Failure writing file '%s'.", name.c_str());
  }
  return true;
}

}  // namespace kestrow
