#pragma once
// The label text on one rail of the panel, drawn with the stroke font into the top legend layer.

#include <string>

#include "panel/settings.h"
#include "font/stroke_font.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// Writes the label's strokes: the text (leading blanks dropped) centred along the rail `label.edge` and
/// across it, one em `label.height` millimetres tall, upright on the bottom rail and turned to read from
/// outside the panel on the others, traced with the layer's circle aperture of diameter `label.stroke`.
/// Writes nothing when the edge is 0, when no character of the text has a glyph, or when the layer has no
/// such aperture. `frame_origin` is the panel's lower-left corner, `panel_size` its width and height;
/// `rail_x` is the width of the left and right rails, `rail_y` of the bottom and top ones (mm).
void write_rail_label(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                      double rail_x, double rail_y, const LabelSpec& label, const StrokeFont& font);

/// Warns once for every distinct character of the label text (leading blanks aside) that the font has no
/// glyph for, naming it in UTF-8 and as U+XXXX, and once for every distinct run of bytes that is not UTF-8:
/// the label writer leaves them out without a trace, so this is the user's only sign of it.
void report_missing_label_characters(const std::string& text, const StrokeFont& font);

}  // namespace kestrow
