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

constexpr double kNoWidth = 0.000001;        // em

// The frame of the rail `edge`, or false for an edge that is no rail. `length` is the text length in mm.
bool frame_for_edge(int edge, PointMM origin, PointMM size, double rail_x, double rail_y, double height,
                    double length, double baseline_offset, TextFrame& frame) {
  switch (edge) {
    case EdgeBottom:
      frame = {true, height, origin.y + rail_y / 2 + baseline_offset, origin.x + (size.x - length) / 2};
      return true;
    case EdgeTop:
      frame = {true, -height, origin.y + size.y - (rail_y / 2 + baseline_offset),
               origin.x + (size.x + length) / 2};
      return true;
    case EdgeLeft:
      frame = {false, -height, origin.x + rail_x / 2 + baseline_offset, origin.y + (size.y + length) / 2};
      return true;
    case EdgeRight:
      frame = {false, height, origin.x + size.x - (rail_x / 2 + baseline_offset),
               origin.y + (size.y - length) / 2};
      return true;
    default:
      return false;
  }
}

// Control characters would upset the console; they are named by their code point only.
bool is_printable(uint32_t code_point) {
  return code_point >= 0x20 && !(code_point >= 0x7F && code_point <= 0x9F);
}

void report_missing(std::string_view bytes, uint32_t code_point) {
  // The decoder gives U+FFFD for every malformed sequence; only its own three bytes are the character.
  if (code_point == kReplacementCharacter && bytes != "\xEF\xBF\xBD") {
    std::string hex;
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
  const char* position = text.c_str() + skip_blanks(text);
  while (*position != '\0') {
    const char* start = position;
    const uint32_t code_point = decode_utf8(start, &position);
    if (find_glyph(font, code_point) != nullptr) continue;
    const std::string_view bytes(start, static_cast<size_t>(position - start));
    if (std::find(reported.begin(), reported.end(), bytes) != reported.end()) continue;
    reported.push_back(bytes);
    report_missing(bytes, code_point);
  }
}

void write_rail_label(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                      double rail_x, double rail_y, const LabelSpec& label, const StrokeFont& font) {
  if (label.edge == EdgeNone) return;
  const char* text = label.text.c_str();
  text += skip_blanks(text);
  const double width = measure_text(font, text);
  if (width < kNoWidth) return;
  // Without the stroke aperture there is nothing valid to select; set-up always adds it.
  const int aperture = find_circle_aperture(layer, label.stroke, kSizeMatchTolerance);
  if (aperture <= 0) return;

  const double height = label.height;
  // Puts the middle of the em box on the rail's centre line.
  const double baseline_offset = (font.descent - font.ascent) / 2 * height;
  TextFrame frame;
  if (!frame_for_edge(label.edge, frame_origin, panel_size, rail_x, rail_y, height, width * height,
                      baseline_offset, frame)) {
    return;
  }
  frame.unit = gerber_unit(layer);
  frame.decimals = gerber_decimals(layer);

  out.line("G01*");
  out.put('D');
  out.put_int(aperture);
  out.line("*");
  write_stroke_text(out, frame, text, font);
}

}  // namespace kestrow
