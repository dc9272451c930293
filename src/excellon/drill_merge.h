#pragma once
// Drill files of several designs as one: one unit, and one tool per diameter whichever design drills it.
// The files merged into one output share a plating (plated holes with plated, non-plated with non-plated).

#include <string>
#include <vector>

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/units.h"

namespace kestrow {

/// The tools of one merged drill output: each diameter once, tool n being diameters[n - 1].
struct DrillToolTable {
  Unit unit = Unit::MM;
  std::vector<std::string> diameters;  // plain decimals in `unit`
};

/// The unit of merged drill files: millimetres when any of `units` is, else inches (an inch converts to
/// millimetres exactly, not the other way).
Unit merged_drill_unit(const std::vector<Unit>& units);

/// Converts a normalised drill file in place into `tools.unit` (inch coordinates and diameters times 25.4,
/// written exactly) and onto the merged tools: a diameter met before, in this file or an earlier one,
/// takes that tool; a file converted from inches is then written with 6 decimals, so its holes stay where
/// they were. False after an error naming the file and the line.
bool convert_drill_for_merge(LayerFile& drill, DrillToolTable& tools);

/// The header of a merged drill output: the first file's header with the whole merged tool table in place
/// of its own tool definitions.
void write_merged_drill_header(OutputFile& out, const LayerFile& first, const DrillToolTable& tools);

}  // namespace kestrow
