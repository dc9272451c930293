#pragma once
// The label text on one rail of the panel, drawn with the stroke font into the top legend layer.

#include <string>

#include "font/stroke_font.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/layout_label.h"
#include "panel/settings.h"

namespace kestrow {

/// The label's place on the panel whose lower-left corner is `frame_origin`, for the text (leading blanks
/// dropped) as the font measures it: centred along the rail `label.edge` and across it, one em
/// `label.height` millimetres tall, upright on the bottom rail and turned to read from outside the panel on
/// the others. `rail_x` is the width of the left and right rails, `rail_y` of the bottom and top ones (mm).
/// No label when the edge is none or no character of the text has a glyph.
LabelPlace place_rail_label(const LabelSpec& label, PointMM frame_origin, PointMM panel_size, double rail_x,
                            double rail_y, const StrokeFont& font);

/// Writes the label's strokes where the layout placed them, traced with the layer's circle aperture of the
/// label's stroke diameter. Writes nothing without a label or when the layer has no such aperture.
void write_rail_label(OutputFile& out, const LayerFile& layer, const LabelPlace& label, const StrokeFont& font);

/// Warns once for every distinct character of the label text (leading blanks aside) that the font has no
/// glyph for, naming it in UTF-8 and as U+XXXX, and once for every distinct run of bytes that is not UTF-8:
/// the label writer leaves them out without a trace, so this is the user's only sign of it.
void report_missing_label_characters(const std::string& text, const StrokeFont& font);

}  // namespace kestrow
