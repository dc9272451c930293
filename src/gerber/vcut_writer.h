#pragma once
// The V-cut lines as Gerber: in the panel's profile, in a file of their own, and as "V-CUT" notes on the
// top legend's rails beside both ends of every line.

#include <vector>

#include "font/stroke_font.h"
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

/// Where the notes go and how large they are (mm).
struct VcutNotes {
  double height = 0.0;           // one em; 0 writes no notes
  double stroke = 0.0;           // the diameter of the legend aperture the notes are traced with
  double side_rail = 0.0;        // the width of the left and right rails (0: none)
  double bottom_top_rail = 0.0;  // the width of the bottom and top rails (0: none)
  struct {
    double x = 0.0;
    double y = 0.0;
  } middle;  // the panel's middle: a note stands on the side of its line towards it
};

/// "V-CUT" in the stroke font beside both ends of every line that ends on a rail: centred across the rail,
/// on the side of the line towards the middle of the panel, a little apart from it; upright on the bottom
/// and top rails, reading upwards on the side rails. Writes nothing without the height, without rails at
/// the lines' ends, or when the layer has no aperture of the stroke diameter.
void write_vcut_notes(OutputFile& out, const LayerFile& legend, const std::vector<CutLine>& lines,
                      const VcutNotes& notes, const StrokeFont& font);

}  // namespace kestrow
