#pragma once
// Designators across the designs of a panel: each design's parts get the pattern's designator per copy, and
// no two designs may end up with the same one.

#include <optional>
#include <string_view>
#include <vector>

#include "placement/placement_merge.h"

namespace kestrow {

/// The first designator the pattern makes for parts of two different designs, as an error naming both parts
/// (file, line, designator and copy); nothing when every design's designators are its own. Within a design
/// designators are not compared: a board's own file decides those, as it does for a panel of one design.
/// Skipped when the pattern tells every copy number back (the default {ref}_{n}) and no two copies share a
/// number; otherwise holds a number per designator made, not the designators themselves.
std::optional<PlacementMergeError> find_designator_clash(const std::vector<PlacementMergeDesign>& designs,
                                                         std::string_view pattern);

}  // namespace kestrow
