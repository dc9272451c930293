#pragma once
// Whether a copper layer has pads that sit on drilled holes, as the aperture attributes say.

#include "layers/layer_store.h"

namespace kestrow {

/// Whether some aperture of `copper` is defined as the pad of a through-hole part, a via or a castellated
/// hole (aperture function `ComponentPad`, `ViaPad` or `CastellatedPad`), by an X2 attribute
/// (`%TA.AperFunction,ComponentPad*%`) or by the comment form of one (`G04 #@! TA.AperFunction,ViaPad*`).
/// Such a board cannot be made without its plated drill data.
bool gerber_has_hole_pads(const LayerFile& copper);

}  // namespace kestrow
