#include "driver/output_names.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "layers/layer_name.h"
#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {
// The absolute, normalised form of a path, for telling whether two names reach the same file.
std::filesystem::path resolved(const std::string& path) {
  std::error_code error;
  auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? std::filesystem::path(path) : full;
}
}  // namespace

std::string output_name_of(std::string_view input_path) { return "panel_" + std::string(base_name_of(input_path)); }

std::string board_set_name(const LayerStore& store) {
  std::vector<std::string_view> names;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    names.push_back(base_name_of(file->name));
  }
  std::string common = names.empty() ? std::string() : std::string(names[0]);
  for (std::string_view name : names) {
    size_t n = 0;
    while (n < common.size() && n < name.size() && equals_ignore_case(common.substr(n, 1), name.substr(n, 1))) ++n;
    common.resize(n);
  }
  constexpr std::string_view kSeparators = "-_. ";
  auto is_separator = [&](char c) { return kSeparators.find(c) != std::string_view::npos; };
  const bool whole =
      std::any_of(names.begin(), names.end(), [&](std::string_view n) { return n.size() == common.size(); });
  const bool ends_a_word = std::all_of(names.begin(), names.end(), [&](std::string_view n) {
    return n.size() > common.size() && is_separator(n[common.size()]);
  });
  if (whole) {
    // A common start that is a whole name ("board.gtl" alone) still carries that name's extension.
    if (common.rfind('.') != std::string::npos) common.resize(common.rfind('.'));
  } else if (!ends_a_word) {
    // "board.gtl" and "board.gm1" have "board.g" in common: only whole words name the board.
    while (!common.empty() && !is_separator(common.back())) common.pop_back();
  }
  while (!common.empty() && is_separator(common.back())) common.pop_back();
  if (common.empty()) common = "board";
  return common;
}

std::string non_plated_drill_name(const LayerStore& store) {
  const std::string board = board_set_name(store);
  // "-panel" keeps it apart from the board's own non-plated file ("<board>-NPTH.drl"), which lies beside the
  // board's other files even when it was not given, and whose panel file would have the same name. A number
  // follows when an input still has that name, or would be written under it.
  for (int n = 1;; ++n) {
    std::string name = board + "-panel" + (n > 1 ? std::to_string(n) : std::string()) + "-NPTH.drl";
    bool taken = false;
    for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
      const std::string_view input = base_name_of(file->name);
      if (equals_ignore_case(input, name) || equals_ignore_case(input, output_name_of(name))) taken = true;
    }
    if (!taken) return name;
  }
}

std::vector<PlannedOutput> planned_outputs(const LayerStore& store, const std::vector<std::string>& placements,
                                           const std::string& job_path, const std::string& vcut_name) {
  std::vector<PlannedOutput> outputs;
  if (!job_path.empty()) outputs.push_back({job_path, "The panel job file", "the panel job file", ""});
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    outputs.push_back({output_name_of(file->name), "Output file", "the output file", file->name});
  }
  for (const std::string& placement : placements) {
    outputs.push_back({output_name_of(placement), "Output file", "the output file", placement});
  }
  if (!vcut_name.empty()) outputs.push_back({vcut_name, "Output file", "the output file", ""});
  return outputs;
}

PlannedOutput picture_output(const std::string& preview) { return {preview, "The picture", "the picture", ""}; }

PlannedOutput archive_output(const std::string& archive) { return {archive, "The archive", "the archive", ""}; }

bool check_output_clashes(const std::vector<PlannedOutput>& outputs, const std::vector<std::string>& inputs,
                          size_t first, const char* ending) {
  std::vector<std::string> written;
  for (const PlannedOutput& output : outputs) written.push_back(resolved(output.name).string());
  std::vector<std::filesystem::path> read;
  for (const std::string& input : inputs) read.push_back(resolved(input));
  for (size_t i = first; i < outputs.size(); ++i) {
    const PlannedOutput& output = outputs[i];
    for (size_t j = 0; j < i; ++j) {
      const PlannedOutput& earlier = outputs[j];
      if (!equals_ignore_case(output.name, earlier.name) && !equals_ignore_case(written[i], written[j])) continue;
      if (!output.from.empty() && !earlier.from.empty()) {
        report(Error, "Files '%s' and '%s' would both be written as '%s'%s.", earlier.from.c_str(), output.from.c_str(),
               output.name.c_str(), ending);
      } else {
        report(Error, "%s '%s' would overwrite %s '%s'%s.", output.subject.c_str(), output.name.c_str(),
               earlier.object.c_str(), earlier.name.c_str(), ending);
      }
      return false;
    }
    std::optional<std::string> input;
    for (size_t k = 0; k < inputs.size() && !input; ++k) {
      if (written[i] == read[k]) input = inputs[k];
    }
    // A second link or a symbolic link to a file the run read is that file too.
    if (!input) input = input_file_at(output.name);
    if (input) {
      report(Error, "%s '%s' would overwrite the input file '%s'%s.", output.subject.c_str(), output.name.c_str(),
             input->c_str(), ending);
      return false;
    }
  }
  return true;
}

}  // namespace kestrow
