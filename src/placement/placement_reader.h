#pragma once
// Recognising and reading placement files by their content.

#include <optional>
#include <string_view>

#include "placement/placement_file.h"

namespace kestrow {

/// Reads `bytes` as a placement file. `name` (the file's path) only decides what the content cannot: an
/// Eagle ".mnb" holds bottom-side parts, and a file named ".mnt" or ".mnb" that is not readable is an error
/// rather than not a placement file. See PlacementRead for the three outcomes.
PlacementRead read_placement(std::string_view bytes, std::string_view name);

/// Whether `bytes` are a placement file, and which format (also when it cannot be read).
std::optional<PlacementFormat> recognise_placement(std::string_view bytes, std::string_view name);

}  // namespace kestrow
