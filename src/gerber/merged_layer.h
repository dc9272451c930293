#pragma once
// One output layer from the same layer of several designs: the first design's header, the apertures and
// macros of the others, then every copy of every design's body. The layers must share one grid and one
// set of names first (gerber/merge_convert).

#include <vector>

#include "geometry/point.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// One design's layer and where its copies go (offsets added to the layer's own coordinates, in mm).
struct MergedPart {
  const LayerFile* layer = nullptr;
  std::vector<PointMM> offsets;
};

/// Writes the header of the first part's layer, the aperture and macro definitions (with their aperture
/// attributes) of the others' headers, and every part's copies in order; no end statement (the panel
/// features follow). Each design's copies start from the state their body starts from, whatever the
/// design before left. False after an error (a coordinate beyond 32 bits; reported).
bool write_merged_layer(OutputFile& out, const std::vector<MergedPart>& parts);

}  // namespace kestrow
