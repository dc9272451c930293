#pragma once
// Bringing the layers of several designs onto one grid and one set of names, so that their bodies can
// follow each other in one file: every coordinate converted exactly into the finest unit and format among
// them, apertures renumbered and aperture macros renamed where a design before took the number or name.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layers/layer_store.h"
#include "layers/units.h"

namespace kestrow {

/// The grid every merged layer is written on, and its integer digits for the format statement.
struct MergeGrid {
  Grid grid;
  int integers = 4;
};

/// The finest grid of `grids` onto which each converts exactly: inches when every input is in inches,
/// else millimetres (an inch is 25.4 mm, so an inch value of d decimals needs d + 1 decimals in mm). Nothing,
/// with `error` set, when that needs more than 6 decimals (an inch file of 6 decimals beside a metric one).
std::optional<MergeGrid> finest_grid(const std::vector<Grid>& grids, std::string& error);

/// The aperture numbers and macro names taken by the layers converted so far for one output.
struct MergeNames {
  std::set<int> apertures;
  std::set<std::string> macros;
};

/// Converts `layer` (plain format: leading zeros omitted, absolute) in place onto `target`: the format
/// and unit statements, every X, Y, I and J, step-and-repeat steps; inch apertures and macros become
/// millimetre ones (standard apertures' sizes times 25.4 written exactly, each length parameter of a macro
/// primitive as "25.4x(...)"); an aperture whose number `names` holds gets the next free one, a macro whose
/// name it holds a new name, and the layer's uses follow. False after an error naming the file and the
/// statement (a coordinate beyond 32 bits, a statement that cannot be converted).
bool convert_for_merge(LayerFile& layer, const MergeGrid& target, MergeNames& names);

}  // namespace kestrow
