#pragma once
// The placement (pick-and-place) files of a run: recognised among the input files, checked against the
// board's outline, and written for the whole panel beside the layers.

#include <string>
#include <vector>

#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/output_set.h"
#include "panel/settings.h"
#include "panel/layout_fiducials.h"
#include "placement/placement_file.h"
#include "placement/placement_writer.h"

namespace kestrow {

/// A placement file named on the command line, as read.
struct PlacementInput {
  std::string path;
  PlacementFile file;
};

/// What loading an input as a placement file came to.
enum class PlacementLoad {
  NotPlacement,  // some other file: the layer loaders take it
  Loaded,        // added to the inputs
  Broken,        // looks like a placement file but cannot be read (reported): the run ends
};

/// Decides by content whether the input `path` (`input`, as opened once) is a placement file and, when it
/// is, reads it whole into `inputs`, which keep its bytes. Only its start is read otherwise, and the other
/// loaders take the input as it is; also one that cannot be read, which they name.
PlacementLoad load_placement(const std::string& path, InputBytes& input, std::vector<PlacementInput>& inputs);

/// Turns every placement file's parts with the board, counterclockwise by `degrees`: the file is rewritten
/// and read again, so that it is copied as any other. False after an error naming the file and line.
bool turn_placements(std::vector<PlacementInput>& inputs, int degrees);

/// Warns about every placement file whose parts lie outside the board's envelope (lower-left corner
/// `origin`, `size`, millimetres): it was most likely written from another origin than the Gerber files.
void check_placement_origins(const std::vector<PlacementInput>& inputs, PointMM origin, PointMM size);

/// The panel's fiducials as parts, on each side whose copper carries them (`top_copper`, `bottom_copper`),
/// where the layout puts them (millimetres). Their designators are left to the writer: FID_PANEL1, 2, ...
std::vector<PlacementFiducial> fiducial_parts(const std::vector<Fiducial>& fiducials, bool top_copper,
                                              bool bottom_copper);

/// Writes "panel_<name>" for every placement file into `outputs`: every part once per copy in `copies`,
/// then `fiducials`. False when a file cannot be written (reported; the run ends).
bool write_placement_outputs(OutputSet& outputs, const std::vector<PlacementInput>& inputs,
                             const std::vector<PlacementOffset>& copies,
                             const std::vector<PlacementFiducial>& fiducials, const std::string& pattern);

}  // namespace kestrow
