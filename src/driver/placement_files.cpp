#include "driver/placement_files.h"

#include <memory>
#include <utility>

#include "driver/output_names.h"
#include "layers/report.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/text.h"
#include "placement/placement_origin.h"
#include "placement/placement_reader.h"

namespace kestrow {

namespace {

// Recognition looks at a file's first lines only: a large Gerber file is not split into lines just to learn
// that it is not a placement file.
constexpr size_t kRecognitionBytes = 64 * 1024;

// The file's first bytes, cut after the last whole line.
std::string_view head_of(std::string_view bytes) {
  std::string_view head = bytes.substr(0, kRecognitionBytes);
  if (head.size() == kRecognitionBytes) {
    size_t end = head.find_last_of("\r\n");
    if (end != std::string_view::npos) head = head.substr(0, end + 1);
  }
  return head;
}

void report_read_error(const std::string& path, const PlacementError& error) {
  if (error.line == 0) {
    report(Error, "Placement file '%s': %s.", path.c_str(), error.reason.c_str());
  } else {
    report(Error, "Placement file '%s', line %zu: %s.", path.c_str(), error.line, error.reason.c_str());
  }
}

}  // namespace

PlacementLoad load_placement(const std::string& path, InputBytes& input, std::vector<PlacementInput>& inputs) {
  if (!recognise_placement(head_of(input.head(kRecognitionBytes)), path) || !input.read_whole()) {
    return PlacementLoad::NotPlacement;
  }
  // The file keeps the bytes as read: its lines are views into them.
  auto kept = std::make_shared<FileBytes>(std::move(input.bytes));
  PlacementRead read = read_placement(std::shared_ptr<const FileBytes>(kept), path);
  if (!read.format) {
    // The other loaders have the bytes back.
    read = PlacementRead{};
    input.bytes = std::move(*kept);
    return PlacementLoad::NotPlacement;
  }
  if (read.error || !read.file) {
    report_read_error(path, read.error.value_or(PlacementError{0, "unreadable"}));
    return PlacementLoad::Broken;
  }
  for (const PlacementInput& known : inputs) {
    if (known.path == path) {
      report(Warning, "File '%s' is included multiple times, it is skipped.", path.c_str());
      return PlacementLoad::Loaded;
    }
  }
  report(Info, "Placement file '%s': %s, parts: %zu.", path.c_str(),
         std::string(placement_format_name(*read.format)).c_str(), read.file->rows.size());
  inputs.push_back({path, std::move(*read.file)});
  return PlacementLoad::Loaded;
}

bool turn_placements(std::vector<PlacementInput>& inputs, int degrees) {
  for (PlacementInput& input : inputs) {
    // The turn reads the lines from the bytes again: the list of them goes first, so that a large file is
    // held with its rows and its turned copy only.
    std::vector<PlacementLine>().swap(input.file.lines);
    PlacementOutput turned = turn_placement(input.file, degrees);
    if (turned.error) {
      report_read_error(input.path, *turned.error);
      return false;
    }
    // The file as read goes before the turned one is read: a large file is held twice at most.
    input.file = PlacementFile{};
    PlacementRead read = read_placement(std::make_shared<const std::string>(std::move(turned.bytes)), input.path);
    if (!read.file || read.error) {
      report_read_error(input.path, read.error.value_or(PlacementError{0, "cannot be read back once turned"}));
      return false;
    }
    input.file = std::move(*read.file);
  }
  return true;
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

std::vector<PlacementFiducial> fiducial_parts(const std::vector<Fiducial>& fiducials, bool top_copper,
                                              bool bottom_copper) {
  std::vector<PlacementFiducial> parts;
  for (const Fiducial& f : fiducials) {
    const bool top = f.side == BoardSide::Top;
    if (!(top ? top_copper : bottom_copper)) continue;
    const PointMM at = f.at.mm();
    parts.push_back({"", at.x, at.y, top ? PlacementSide::Top : PlacementSide::Bottom});
  }
  return parts;
}

bool write_placement_outputs(OutputSet& outputs, const std::vector<PlacementInput>& inputs,
                             const std::vector<PlacementOffset>& copies,
                             const std::vector<PlacementFiducial>& fiducials, const std::string& pattern) {
  // Each file goes straight to its output, a line at a time: held whole, a panel's placement file would
  // take the copies times its input in memory.
  for (const PlacementInput& input : inputs) {
    std::string name = output_name_of(input.path);
    OutputFile out;
    if (!outputs.open(out, name)) report(Fatal, "%s.", write_failure(name, outputs.error()).c_str());
    std::optional<PlacementError> error =
        write_placement_to(input.file, copies, fiducials, pattern, [&out](std::string_view bytes) { out.put(bytes); });
    if (error) {
      report_read_error(input.path, *error);
      return false;
    }
    if (!out.close()) report(Fatal, "%s.", write_failure(name, out.error()).c_str());
  }
  return true;
}

}  // namespace kestrow
