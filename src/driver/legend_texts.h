#pragma once
// The texts the panel adds to the top legend, placed on the rails once: the label and the V-CUT notes,
// clear of the fiducials, the holes, the cut lines and each other.

#include "font/stroke_font.h"
#include "panel/panel_layout.h"
#include "panel/settings.h"

namespace kestrow {

/// Places the label (when the settings ask for one) and the V-CUT notes (when the panel is V-cut) into
/// `layout`, whose fiducials, holes and cut lines are settled. A text in the way of a fiducial, a hole or
/// another text moves along its rail to the nearest free place. A note without one is left out, with one
/// warning for all of them. False, after an error, for a label longer than its rail or one that finds no
/// free place on it: a label is asked for, and is not dropped behind the user's back.
bool settle_legend_texts(PanelLayout& layout, const PanelSettings& settings, const StrokeFont& font);

}  // namespace kestrow
