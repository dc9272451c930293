/*
 * Decides which rail features a layer of the given kind carries and writes them in a fixed order:
 * rail copper, then that side's fiducials, then the stencil frame. Kinds that match none of the
 * tests, such as legend or profile layers, get nothing written.
 */
#include "gerber/rail_features.h"

#include "gerber/rail_copper.h"
#include "gerber/stencil_frame.h"

namespace kestrow {

void write_rail_features(OutputFile& out, const LayerFile& layer, LayerKind kind, const PanelLayout& g) {
  // Top and bottom copper share the outer rail copper. Inner layers take their own shape from the
  // layout.
  if (kind == LayerKind::CopperTop || kind == LayerKind::CopperBottom)
    write_rail_copper(out, layer, g.rail_copper.outer);
  if (kind == LayerKind::CopperInner) write_rail_copper(out, layer, g.rail_copper.inner);
  // The top and bottom tests form one if/else chain, so a layer gets the fiducials of one side at
  // most.
  if (kind == LayerKind::CopperTop || kind == LayerKind::SoldermaskTop || kind == LayerKind::PasteTop) {
    write_fiducials(out, layer, g.fiducials, BoardSide::Top);
  } else if (kind == LayerKind::CopperBottom || kind == LayerKind::SoldermaskBottom || kind == LayerKind::PasteBottom) {
    write_fiducials(out, layer, g.fiducials, BoardSide::Bottom);
  }
  if (kind == LayerKind::PasteTop || kind == LayerKind::PasteBottom) write_stencil_frame(out, layer, g.stencil);
}

}  // namespace kestrow
