#pragma once
// Pieces of drill file loading that are worth testing on their own; the entry points are in
// excellon_file.h.

#include <optional>
#include <string>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// The file function a drill file's path suggests (drill_function_by_name): "NonPlated,*,NPTH" for npth,
/// nonplated, non-plated, non_plated, unplated or the extension ".npt"; "Plated,*,PTH" for a first "pth"
/// that follows a character that is not a letter, or for "plated-drill"; otherwise nothing.
std::optional<std::string> drill_function_from_name(std::string_view path);

/// The file function that the ";TYPE=" plating comments imply (kPlatingPlated, kPlatingNonPlated bits): a
/// file with plated holes is the plated file, one with only non-plated holes the non-plated file.
std::optional<std::string> drill_function_from_plating(int plating);

/// The file function carried by a '; #@! TF.FileFunction' attribute line, or nothing for any other line.
std::optional<std::string_view> drill_function_attribute(std::string_view line);

/// Cuts `file.source` into trimmed lines; the header runs to the last "%" or "M95" before the first tool
/// selection or hole (to the first of those when there is no such statement, else to the end); takes the file function
/// from a
/// '; #@! TF.FileFunction' attribute (the last one wins) and gathers the plating comments (";TYPE=...",
/// '; #@! TA.AperFunction,...') into `plating_marks`. The lines are views into `source`.
void excellon_read_lines(LayerFile& file);

/// How many leading bytes of a file the drill file test reads.
constexpr size_t kDrillTestBytes = 64 * 1024;

/// Whether a line is one only a drill file holds: "M48", "M71", "M72", a unit statement or a tool
/// definition with a diameter.
bool is_drill_header_line(std::string_view line);

/// Whether a drill line ends the header ("M95" or "%").
bool is_end_of_drill_header(std::string_view line);

}  // namespace kestrow
