#pragma once
// Recognising and reading placement files by their content.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "layers/big_buffer.h"
#include "placement/placement_file.h"

namespace kestrow {

/// Reads `bytes` as a placement file. `name` (the file's path) only decides what the content cannot: an
/// Eagle ".mnb" holds bottom-side parts, and a file named ".mnt" or ".mnb" that is not readable is an error
/// rather than not a placement file. See PlacementRead for the three outcomes.
PlacementRead read_placement(std::string_view bytes, std::string_view name);

/// As above, keeping `bytes` as the file's own rather than copying them: a large file is held once.
PlacementRead read_placement(std::shared_ptr<const std::string> bytes, std::string_view name);
PlacementRead read_placement(std::shared_ptr<const FileBytes> bytes, std::string_view name);

/// The fields and values of a row of `file`, read again from its line.
PlacementRowValues placement_row_values(const PlacementFile& file, const PlacementRow& row);
/// The same for the text of a row's line.
PlacementRowValues placement_row_values(const PlacementFile& file, std::string_view text);

/// Whether `bytes` are a placement file, and which format (also when it cannot be read).
std::optional<PlacementFormat> recognise_placement(std::string_view bytes, std::string_view name);

}  // namespace kestrow
