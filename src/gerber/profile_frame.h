#pragma once
// The rails' contours in the profile layer: the outer edge of the frame and its inner edges, with a gap
// wherever a bridge of an outer board meets a rail.

#include "geometry/outline.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// Writes the frame statements after the last board copy of the profile layer: for a full frame the outer
/// rectangle and the inner opening with rounded corners (tab radius), for bottom/top or left/right rails
/// only two open rail outlines. The inner edges have a gap at every tab of every outer board. Reports an
/// error for rails that no tab of the matching axis connects to. Writes nothing without rails. The
/// coordinates are those of the board at column 0, row 0, in the profile's units. On a V-cut axis of the
/// layout the rails adjoin the boards: their inner edges across that axis are cut lines, drawn with the
/// others and not here, the routed inner edges run straight to them (no rounded corner), and the rails
/// need no tab. The board's extent is the envelope of `outline`, read from `profile`.
void write_profile_frame(OutputFile& out, const LayerFile& profile, const Outline& outline, const PanelLayout& layout);

/// The routed opening around `layout`'s copies alone, as a full frame's inner edges with their gaps and
/// rounded corners, moved by `shift` (mm): in a panel of several designs each block of one design's copies
/// is such an opening in the substrate. Nothing unless the layout has rails on all four sides.
void write_frame_opening(OutputFile& out, const LayerFile& profile, const Outline& outline, const PanelLayout& layout,
                         PointMM shift);

/// The panel's outer edge: the rectangle from `low` to `high` (mm), on the profile's grid.
void write_panel_edge(OutputFile& out, const LayerFile& profile, PointMM low, PointMM high);

}  // namespace kestrow
