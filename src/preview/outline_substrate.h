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
RenderedLayer substrate_from_outline(const std::vector<Draw>& draws, const std::string& id, double tolerance = 0.01);

}  // namespace kestrow::preview
