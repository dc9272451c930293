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
constexpr double kNoteGap = 0.5;             // mm between a line and its note

/// Millimetres to a layer's integer coordinates, rounded to the nearest on both sides of zero: a cut line
/// on the rails' outer edge must meet the frame, which is drawn from the envelope's integers.
struct NearestScale {
  Unit unit = Unit::None;
  int decimals = 0;
  int64_t operator()(double mm) const { return std::llround(mm_to_file_value(mm, unit) * power_of_ten(decimals)); }
};

void put_line(OutputFile& out, const CutLine& line, const NearestScale& scale) {
  if (line.vertical) {
    put_point(out, scale(line.at), scale(line.from), "D02*");
    put_point(out, scale(line.at), scale(line.to), "D01*");
  } else {
    put_point(out, scale(line.from), scale(line.at), "D02*");
    put_point(out, scale(line.to), scale(line.at), "D01*");
  }
}

/// The note at one end of a line: `centre` is the rail's centre line across the note, `middle` the
/// panel's middle along it.
void write_note(OutputFile& out, const CutLine& line, double centre, double middle, double length,
                const VcutNotes& notes, TextFrame frame, const StrokeFont& font) {
  // Puts the middle of the em box on the rail's centre line.
  const double baseline_offset = (font.descent - font.ascent) / 2 * notes.height;
  frame.along_x = line.vertical;
  frame.scale = notes.height;
  frame.baseline = line.vertical ? centre + baseline_offset : centre - baseline_offset;
  frame.pen = line.at < middle ? line.at + kNoteGap : line.at - kNoteGap - length;
  write_stroke_text(out, frame, kVcutNote, font);
}

}  // namespace

void write_profile_cut_lines(OutputFile& out, const LayerFile& profile, const std::vector<CutLine>& lines) {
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
  const NearestScale scale{Unit::MM, 6};
  for (const CutLine& line : lines) put_line(out, line, scale);
  out.line("M02*");
}

void write_vcut_notes(OutputFile& out, const LayerFile& legend, const std::vector<CutLine>& lines,
                      const VcutNotes& notes, const StrokeFont& font) {
  if (notes.height <= 0.0 || lines.empty()) return;
  const int aperture = find_circle_aperture(legend, notes.stroke, kApertureTolerance);
  if (aperture <= 0) return;
  const double length = measure_text(font, kVcutNote) * notes.height;
  TextFrame frame;
  frame.unit = gerber_unit(legend);
  frame.decimals = gerber_decimals(legend);
  bool selected = false;
  for (const CutLine& line : lines) {
    // A vertical line ends on the bottom and top rails, a horizontal one on the side rails.
    const double rail = line.vertical ? notes.bottom_top_rail : notes.side_rail;
    if (rail <= 0.0) continue;
    if (!selected) {
      out.line("G01*");
      out.put('D');
      out.put_int(aperture);
      out.line("*");
      selected = true;
    }
    const double middle = line.vertical ? notes.middle.x : notes.middle.y;
    write_note(out, line, line.from + rail / 2, middle, length, notes, frame, font);
    write_note(out, line, line.to - rail / 2, middle, length, notes, frame, font);
  }
}

}  // namespace kestrow
