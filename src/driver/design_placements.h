#pragma once
// The placement files of a panel of several designs: merged into one panel file per kind of file.

#include <optional>
#include <string>
#include <vector>

#include "driver/placement_files.h"
#include "layers/output_set.h"
#include "placement/placement_writer.h"

namespace kestrow {

/// One design's placement files and its copies on the panel.
struct DesignPlacements {
  std::vector<PlacementInput> inputs;   // that design's placement files as read (already turned with it)
  std::vector<PlacementOffset> copies;  // where each copy lies relative to the design's own board (mm)
  std::vector<size_t> copy_numbers;     // each copy's number on the panel, from 1: {n} of the pattern
};

/// The input paths whose names the merged placement files take ("panel_" before each), before anything is
/// written; nothing after an error (a part no file of the first design can carry).
std::optional<std::vector<std::string>> design_placement_names(const std::vector<DesignPlacements>& designs);

/// Writes the merged placement files of several designs into `outputs`, then the fiducials once: one
/// "panel_<name>" per placement file of the first design that has parts (see plan_placement_merge), in its
/// format, with every design's parts of its sides, each copy's designators made with the copy's panel-wide
/// number. A design alone gives what write_placement_outputs writes. False when the designs' parts cannot
/// all be carried over, two designs' designators clash, or a file cannot be written (reported; the run ends).
bool write_design_placement_outputs(OutputSet& outputs, const std::vector<DesignPlacements>& designs,
                                    const std::vector<PlacementFiducial>& fiducials, const std::string& pattern);

}  // namespace kestrow
