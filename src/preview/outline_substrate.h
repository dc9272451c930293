#pragma once
// The board material: the area inside an outline layer's strokes.

#include <string>
#include <vector>

#include "preview/gerber_render.h"

namespace kestrow::preview {

/// Chains the draws of an outline layer into closed loops (ends closer than `tolerance` mm meet) and
/// fills them with the even-odd rule, so cut-outs and the gaps between a panel's frame and its boards
/// stay empty. Chains that do not close are left out and noted in the warnings. The result is one
/// `<g id="<id>">` filled with `currentColor`.
/// On a V-cut panel the routed corners end on the straight `cut_lines`: a chain whose two ends lie on cut
/// lines is closed along them (through their crossing when the ends are on two lines), so the small routed
/// pockets come out as gaps in the substrate.
RenderedLayer substrate_from_outline(const std::vector<Draw>& draws, const std::string& id, double tolerance = 0.01,
                                     const std::vector<Draw>& cut_lines = {});

}  // namespace kestrow::preview
