#pragma once
// The V-cut lines as Gerber: in the panel's profile, in a file of their own, and as "V-CUT" notes on the
// top legend's rails beside both ends of every line.

#include <vector>

#include "font/stroke_font.h"
#include "panel/layout_notes.h"
#include "panel/vcut_lines.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// The note written beside the ends of every cut line.
inline constexpr const char* kVcutNote = "V-CUT";

/// Appends every cut line to a profile output as straight draws in the profile's unit and format, with
/// the aperture in force (the profile's own).
void write_profile_cut_lines(OutputFile& out, const LayerFile& profile, const std::vector<CutLine>& lines);

/// A whole Gerber file holding only the cut lines: the file function "Vcut", millimetres with six
/// decimals, one 0.1 mm circle aperture.
void write_vcut_file(OutputFile& out, const std::vector<CutLine>& lines);

/// The notes as the layout placed them, "V-CUT" in the stroke font. Writes nothing without notes, or when
/// the layer has no aperture of their stroke diameter.
void write_vcut_notes(OutputFile& out, const LayerFile& legend, const VcutNotes& notes, const StrokeFont& font);

}  // namespace kestrow
