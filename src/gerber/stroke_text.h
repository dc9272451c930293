#pragma once
// Text in the built-in stroke font, written as Gerber draws at a place and turn chosen by the caller.

#include "font/stroke_font.h"
#include "layers/output_file.h"
#include "layers/units.h"

namespace kestrow {

/// Where a line of text goes: em units to output millimetres, with the pen position along the line. The
/// text runs along x or along y; a negative scale turns it by 180 degrees (along y a positive scale reads
/// upwards).
struct TextFrame {
  bool along_x = true;
  double scale = 0.0;      // signed text height in mm: one em
  double baseline = 0.0;   // the baseline's coordinate across the text
  double pen = 0.0;        // the pen's coordinate along the text; moves on by each glyph's advance
  Unit unit = Unit::None;  // the layer's unit and decimals
  int decimals = 0;
};

/// Draws the glyphs of the NUL-terminated UTF-8 `text` (a character without a glyph is left out, the rest
/// closing up) with the aperture and linear mode in force, moving `frame.pen` past each.
void write_stroke_text(OutputFile& out, TextFrame& frame, const char* text, const StrokeFont& font);

}  // namespace kestrow
