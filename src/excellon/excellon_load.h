#pragma once
// Pieces of drill file loading that are worth testing on their own; the entry points are in
// excellon_file.h.

#include <optional>
#include <string>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// The file function a drill file's path suggests: "NonPlated,*,NPTH" when it names npth, nonplated,
/// non-plated or non_plated in any letter case; otherwise "Plated,*,PTH" when its first "pth" follows a
/// character that is not a letter; otherwise nothing.
std::optional<std::string> drill_function_from_name(std::string_view path);

/// The file function carried by a '; #@! TF.FileFunction' attribute line, or nothing for any other line.
std::optional<std::string_view> drill_function_attribute(std::string_view line);

/// Cuts `file.source` into trimmed lines, counts the header and takes the file function from a
/// '; #@! TF.FileFunction' attribute (the last one wins). The lines are views into `source`.
void excellon_read_lines(LayerFile& file);

/// Whether a drill line ends the header ("M95" or "%").
bool is_end_of_drill_header(std::string_view line);

}  // namespace kestrow
