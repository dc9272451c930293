#pragma once
// Where each output file lands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_store.h"

namespace kestrow {

/// "panel_" followed by the file-name part of `input_path` (after its last "\" or "/"), so that every
/// output lands in the working directory whatever directory the input came from.
std::string output_name_of(std::string_view input_path);

/// The board's name: what the names of the board's files in `store` have in common (their longest common
/// start, cut back to whole words, without a trailing "-", "_", "." or blank; of one file its name without
/// the extension), e.g. "board" for "board-F_Cu.gtl" and "board-PTH.drl"; "board" when the names have
/// nothing in common.
std::string board_set_name(const LayerStore& store);

/// The name of the non-plated drill file the panel adds for a board set that has none: the board's name
/// followed by "-panel-NPTH.drl" (its panel file "panel_<board>-panel-NPTH.drl"), so that it never takes the
/// name of the board's own non-plated file, "-panel2-NPTH.drl", "-panel3-NPTH.drl", ... when an input of
/// `store` is named so or would be written under that name.
std::string non_plated_drill_name(const LayerStore& store);

/// A file the run writes, as the clash check names it.
struct PlannedOutput {
  std::string name;     // as written: a panel file in the working directory, the job file where it goes
  std::string subject;  // how a message names it first: "Output file", "The panel job file", "The picture"
  std::string object;   // how a message names it as the one overwritten: "the output file", ...
  std::string from;     // the input it is the panel file of; empty for the files the run adds
};

/// The outputs of a run but the picture and the archive, in the order they are checked: the panel job file
/// `job_path` (when not empty), the panel file of every file of `store`, of every path of `placements`, and
/// the V-cut file `vcut_name` (when not empty).
std::vector<PlannedOutput> planned_outputs(const LayerStore& store, const std::vector<std::string>& placements,
                                           const std::string& job_path, const std::string& vcut_name);

/// Refuses outputs that clash. From `first` on, each output of `outputs` is checked against the outputs
/// before it (the same name ignoring letter case, or the same file: two panel files of one name would
/// overwrite each other) and against every input (`inputs` by its path; every file the run read, whatever
/// name reaches it). Reports the first clash, its message followed by `ending`, and returns false.
bool check_output_clashes(const std::vector<PlannedOutput>& outputs, const std::vector<std::string>& inputs,
                          size_t first = 0, const char* ending = "");

/// The picture `preview`, a file in the working directory, as an output.
PlannedOutput picture_output(const std::string& preview);

/// The archive `archive` ("-zip"), as an output.
PlannedOutput archive_output(const std::string& archive);

}  // namespace kestrow
