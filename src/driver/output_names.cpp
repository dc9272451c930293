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
      std::string_view input = file->name;
      size_t slash = input.find_last_of("\\/");
      if (slash != std::string_view::npos) input.remove_prefix(slash + 1);
      if (equals_ignore_case(input, name) || equals_ignore_case(input, output_name_of(name))) taken = true;
    }
    if (!taken) return name;
  }
}

bool check_output_names(const LayerStore& store, const std::string& job_path, const std::string& extra_output) {
  std::vector<std::string> outputs;
  std::vector<std::filesystem::path> inputs;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    outputs.push_back(output_name_of(file->name));
    inputs.push_back(resolved(file->name));
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (equals_ignore_case(outputs[i], outputs[j])) {
        report(Error, "Files '%s' and '%s' would both be written as '%s'.", store.at(j)->name.c_str(),
               store.at(i)->name.c_str(), outputs[i].c_str());
        return false;
      }
    }
    std::filesystem::path output = resolved(outputs[i]);
    if (!job_path.empty() && output == resolved(job_path)) {
      report(Error, "Output file '%s' would overwrite the panel job file '%s'.", outputs[i].c_str(), job_path.c_str());
      return false;
    }
    for (size_t j = 0; j < inputs.size(); ++j) {
      if (output == inputs[j]) {
        report(Error, "Output file '%s' would overwrite the input file '%s'.", outputs[i].c_str(),
               store.at(j)->name.c_str());
        return false;
      }
    }
  }
  if (!extra_output.empty()) {
    const std::filesystem::path extra = resolved(extra_output);
    for (size_t j = 0; j < inputs.size(); ++j) {
      if (equals_ignore_case(outputs[j], extra_output) || extra == inputs[j]) {
        report(Error, "Output file '%s' would overwrite the file '%s' or its panel file.", extra_output.c_str(),
               store.at(j)->name.c_str());
        return false;
      }
    }
    if (!job_path.empty() && extra == resolved(job_path)) {
      report(Error, "Output file '%s' would overwrite the panel job file '%s'.", extra_output.c_str(),
             job_path.c_str());
      return false;
    }
  }
  for (size_t j = 0; j < inputs.size() && !job_path.empty(); ++j) {
    if (resolved(job_path) == inputs[j]) {
      report(Error, "The panel job file '%s' would overwrite the input file '%s'.", job_path.c_str(),
             store.at(j)->name.c_str());
      return false;
    }
  }
  return true;
}

bool check_outputs_are_not_inputs(const std::vector<std::string>& outputs) {
  for (const std::string& output : outputs) {
    if (std::optional<std::string> input = input_file_at(output)) {
      report(Error, "Output file '%s' would overwrite the input file '%s'.", output.c_str(), input->c_str());
      return false;
    }
  }
  return true;
}

bool check_preview_name(const LayerStore& store, const std::string& preview, const std::string& job_path,
                        const std::vector<std::string>& other_inputs, const std::vector<std::string>& other_outputs) {
  std::filesystem::path picture = resolved(preview);
  const char* clash = nullptr;
  std::string other;
  std::vector<std::string> inputs = other_inputs;
  std::vector<std::string> outputs = other_outputs;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    inputs.push_back(file->name);
    outputs.push_back(output_name_of(file->name));
  }
  for (const std::string& input : inputs) {
    if (picture == resolved(input)) {
      clash = "the input file";
      other = input;
      break;
    }
  }
  for (size_t i = 0; i < outputs.size() && clash == nullptr; ++i) {
    if (equals_ignore_case(preview, outputs[i])) {
      clash = "the output file";
      other = outputs[i];
    }
  }
  if (clash == nullptr && !job_path.empty() &&
      (picture == resolved(job_path) || equals_ignore_case(preview, job_path))) {
    clash = "the panel job file";
    other = job_path;
  }
  std::optional<std::string> input = clash == nullptr ? input_file_at(preview) : std::nullopt;
  if (input) {
    clash = "the input file";
    other = *input;
  }
  if (clash == nullptr) return true;
  report(Error, "The picture '%s' would overwrite %s '%s'; it is not written.", preview.c_str(), clash, other.c_str());
  return false;
}

bool check_archive_name(const std::optional<std::string>& archive, const std::vector<std::string>& inputs) {
  if (!archive) return true;
  const std::string& name = *archive;
  const std::filesystem::path written = resolved(name);
  for (const std::string& input : inputs) {
    if (written == resolved(input)) {
      report(Error, "The archive '%s' would overwrite the input file '%s'.", name.c_str(), input.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace kestrow
