/*
 * Places, writes and checks the text label drawn on one panel rail with a stroke font.
 * place_rail_label measures the text without its leading blanks and hands the em width to
 * place_label, along with half the font's descent minus ascent. write_rail_label selects the
 * label's stroke aperture and draws the text at the place that was returned.
 * report_missing_label_characters walks the same blank-skipped text, so its warnings match what
 * the label leaves out.
 */
#include "gerber/rail_label.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "gerber/gerber_file.h"
#include "gerber/stroke_text.h"
#include "layers/report.h"
#include "layers/text.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

// Control characters would upset the console; they are named by their code point only.
bool is_printable(uint32_t code_point) { return code_point >= 0x20 && !(code_point >= 0x7F && code_point <= 0x9F); }

// The message depends on the case: malformed bytes are listed in hex, printable missing characters
// are quoted with their code point, and control characters are given by code point alone.
void report_missing(std::string_view bytes, uint32_t code_point) {
  // The decoder gives U+FFFD for every malformed sequence; only its own three bytes are the character.
  if (code_point == kReplacementCharacter && bytes != "\xEF\xBF\xBD") {
    std::string hex;
    // Only the first byte lacks a leading space, so the bytes C0 80 give "0xC0 0x80".
    for (unsigned char b : bytes) {
      char piece[8];
      std::snprintf(piece, sizeof piece, hex.empty() ? "0x%02X" : " 0x%02X", b);
      hex += piece;
    }
    report(Warning, "The label text holds bytes that are not UTF-8 (%s); the label is drawn without them.",
           hex.c_str());
  } else if (is_printable(code_point)) {
    report(Warning, "The font has no character '%.*s' (U+%04X); the label is drawn without it.",
           static_cast<int>(bytes.size()), bytes.data(), static_cast<unsigned>(code_point));
  } else {
    report(Warning, "The font has no character U+%04X; the label is drawn without it.",
           static_cast<unsigned>(code_point));
  }
}

}  // namespace

void report_missing_label_characters(const std::string& text, const StrokeFont& font) {
  std::vector<std::string_view> reported;
  // Skipping blanks here keeps the check in step with place_rail_label, which measures from the
  // same point.
  const char* position = text.c_str() + skip_blanks(text);
  while (*position != '\0') {
    const char* start = position;
    // decode_utf8 moves position past the sequence, while start keeps its first byte so the run
    // can be cut out below.
    const uint32_t code_point = decode_utf8(start, &position);
    if (find_glyph(font, code_point) != nullptr) continue;
    const std::string_view bytes(start, static_cast<size_t>(position - start));
    // The views point into text, which outlives the loop. Comparing raw bytes means that each
    // distinct character, and each distinct malformed run, warns only once.
    if (std::find(reported.begin(), reported.end(), bytes) != reported.end()) continue;
    reported.push_back(bytes);
    report_missing(bytes, code_point);
  }
}

LabelPlace place_rail_label(const LabelSpec& label, PointMM frame_origin, PointMM panel_size, double rail_x,
                            double rail_y, const StrokeFont& font) {
  const double text_em = measure_text(font, label.text.c_str() + skip_blanks(label.text));
  return place_label(label, frame_origin, panel_size, rail_x, rail_y, text_em, (font.descent - font.ascent) / 2);
}

void write_rail_label(OutputFile& out, const LayerFile& layer, const LabelPlace& label, const StrokeFont& font) {
  if (label.edge == Edge::None) return;
  // Without the stroke aperture there is nothing valid to select; set-up always adds it.
  const int aperture = find_circle_aperture(layer, label.stroke, kSizeMatchTolerance);
  if (aperture <= 0) return;
  // The frame combines the layout's placement with the layer's unit and decimals, so the same
  // label lands correctly in both metric and inch files.
  TextFrame frame{label.along_x, label.scale, label.baseline, label.pen, gerber_unit(layer), gerber_decimals(layer)};
  // Linear mode is set before the aperture and strokes, so the draws do not depend on the mode
  // that earlier statements left.
  out.line("G01*");
  out.put('D');
  out.put_int(aperture);
  out.line("*");
  write_stroke_text(out, frame, label.text.c_str(), font);
}

}  // namespace kestrow
