#pragma once
// The bounds on what one run makes: the number of board copies and the size of the panel's files, checked
// once the files are loaded and the grid is known, before the panel is laid out or a byte written.

#include <cstdint>
#include <vector>

#include "driver/placement_files.h"
#include "layers/layer_store.h"
#include "panel/settings.h"

namespace kestrow {

/// About how many bytes the panel's files take: every input's bytes once per copy (the copies dominate;
/// the rails, holes and label add little).
uint64_t estimated_output_bytes(const LayerStore& store, const std::vector<PlacementInput>& placements,
                                uint64_t copies);

/// Reports an error naming the limit and the option that raises it, and answers false, when files of about
/// `bytes` would take more than `-maxoutput` MiB.
bool check_output_estimate(uint64_t bytes, const PanelSettings& settings);

/// Reports an error naming the limit and the option that raises it, and answers false, when the panel has
/// more copies than `-maxcopies` allows or its files would take more than `-maxoutput` MiB.
bool check_panel_limits(const LayerStore& store, const std::vector<PlacementInput>& placements,
                        const PanelSettings& settings);

}  // namespace kestrow
