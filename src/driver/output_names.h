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

/// Refuses a run whose outputs (the panel job file `job_path` among them, when not empty) would overwrite
/// each other or one of the inputs in `store`; reports the first clash and returns false. `extra_output`,
/// when not empty, is one more output of the run (the V-cut file).
bool check_output_names(const LayerStore& store, const std::string& job_path, const std::string& extra_output = "");

/// Refuses a run whose output named in `outputs` would replace a file the run read, whatever name it was
/// read by (a response file, a job file, a second link): reports the first and returns false.
bool check_outputs_are_not_inputs(const std::vector<std::string>& outputs);

/// Whether the picture `preview` (a file name in the working directory) can be written beside the outputs:
/// false, reported as an error, when it would overwrite an input (of `store`, or one of `other_inputs`), a
/// panel output (of a file of `store`, or one of `other_outputs`) or the panel job file `job_path` (when not
/// empty), or when it names a file the run read. The panel is written all the same, without the picture.
bool check_preview_name(const LayerStore& store, const std::string& preview, const std::string& job_path,
                        const std::vector<std::string>& other_inputs = {},
                        const std::vector<std::string>& other_outputs = {});

/// Whether the archive `archive` ("-zip"; nothing: none) may be written: false, reported as an error, when
/// it would overwrite one of `inputs`.
bool check_archive_name(const std::optional<std::string>& archive, const std::vector<std::string>& inputs);

}  // namespace kestrow
