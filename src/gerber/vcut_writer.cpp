/*
 * Writes cut lines as Gerber in three places: appended to a profile layer in that layer's own unit
 * and decimals, as a standalone metric file with its own header, and as stroke-text notes on a
 * legend. Every line passes through put_line, which moves to one end with D02 and draws to the
 * other with D01. Notes are written only after a legend aperture matching their stroke is
 * selected.
 */
#include "gerber/vcut_writer.h"

#include <cmath>

#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "gerber/stroke_text.h"
#include "layers/units.h"
#include "layers/version.h"

namespace kestrow {

namespace {

constexpr double kApertureTolerance = 0.02;  // mm

/// Millimetres to a layer's integer coordinates, rounded to the nearest on both sides of zero: a cut line
/// on the rails' outer edge must meet the frame, which is drawn from the envelope's integers.
struct NearestScale {
  Unit unit = Unit::None;
  int decimals = 0;
  // Example: 40 mm in millimetres with 6 decimals gives 40000000; -5 mm in inches with 5 decimals
  // gives -19685.
  int64_t operator()(double mm) const { return std::llround(mm_to_file_value(mm, unit) * power_of_ten(decimals)); }
};

void put_line(OutputFile& out, const CutLine& line, const NearestScale& scale) {
  // A vertical line keeps x fixed at `at` and runs y from `from` to `to`.
  if (line.vertical) {
    put_point(out, scale(line.at), scale(line.from), "D02*");
    put_point(out, scale(line.at), scale(line.to), "D01*");
  } else {
    put_point(out, scale(line.from), scale(line.at), "D02*");
    put_point(out, scale(line.to), scale(line.at), "D01*");
  }
}

}  // namespace

void write_profile_cut_lines(OutputFile& out, const LayerFile& profile, const std::vector<CutLine>& lines) {
  // An empty list writes nothing, not even G01.
  if (lines.empty()) return;
  const NearestScale scale{gerber_unit(profile), gerber_decimals(profile)};
  out.line("G01*");
  for (const CutLine& line : lines) put_line(out, line, scale);
}

void write_vcut_file(OutputFile& out, const std::vector<CutLine>& lines) {
  out.put("%TF.GenerationSoftware,Morvanta,Kestrower,");
  out.put_fixed(kVersion, 1);
  out.line("*%");
  out.line("%TF.FileFunction,Vcut*%");
  out.line("%TF.FilePolarity,Positive*%");
  out.line("%FSLAX46Y46*%");
  out.line("%MOMM*%");
  out.line("%LPD*%");
  out.line("%ADD10C,0.100000*%");
  out.line("D10*");
  out.line("G01*");
  // Must match the FSLAX46Y46 and MOMM header above.
  const NearestScale scale{Unit::MM, 6};
  for (const CutLine& line : lines) put_line(out, line, scale);
  out.line("M02*");
}

void write_vcut_notes(OutputFile& out, const LayerFile& legend, const VcutNotes& notes, const StrokeFont& font) {
  if (notes.height <= 0.0 || notes.notes.empty()) return;
  const int aperture = find_circle_aperture(legend, notes.stroke, kApertureTolerance);
  // With no aperture of the stroke diameter, within 0.02 mm, the notes are dropped.
  if (aperture <= 0) return;
  out.line("G01*");
  out.put('D');
  out.put_int(aperture);
  out.line("*");
  for (const VcutNote& note : notes.notes) {
    TextFrame frame{note.along_x, notes.height, note.baseline, note.pen, gerber_unit(legend), gerber_decimals(legend)};
    write_stroke_text(out, frame, kVcutNote, font);
  }
}

}  // namespace kestrow
