// Writes a Gerber specimen of the built-in stroke font: every glyph in a grid, each with its em box and
// advance drawn thin, then a few lines of running text. For checking the drawings by eye:
//
//     font_specimen specimen.gbr && gerbv -x png -D 200 -o specimen.png specimen.gbr
//
// Extra arguments are written as further lines of text. With "-only CHARACTERS" first, the grid shows just
// those characters (for looking closely at a few new drawings).

#include <cstdio>
#include <string>
#include <vector>

#include "font/stroke_font.h"
#include "gerber/rail_label.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {
namespace {

constexpr double kHeight = 6.0;  // mm per em
constexpr double kCell = 9.0;    // mm
constexpr int kColumns = 18;

std::string utf8(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

void thin_line(OutputFile& out, double x0, double y0, double x1, double y1) {
  auto um = [](double mm) { return static_cast<long>(mm * 1000000.0 + (mm < 0 ? -0.5 : 0.5)); };
  out.put('X');
  out.put_int(um(x0));
  out.put('Y');
  out.put_int(um(y0));
  out.line("D02*");
  out.put('X');
  out.put_int(um(x1));
  out.put('Y');
  out.put_int(um(y1));
  out.line("D01*");
}

// One line of text centred in a band `width` wide, with its em box drawn thin.
void text_line(OutputFile& out, const LayerFile& layer, const StrokeFont& font, const std::string& text, PointMM origin,
               double width) {
  LabelSpec label{Edge::Bottom, text, kHeight, kHeight / 8};
  const double length = measure_text(font, text.c_str()) * kHeight;
  const double left = origin.x + (width - length) / 2;
  const double bottom = origin.y + kCell / 2 - kHeight / 2;
  out.line("G01*");
  out.line("D11*");
  thin_line(out, left, bottom, left + length, bottom);
  thin_line(out, left + length, bottom, left + length, bottom + kHeight);
  thin_line(out, left + length, bottom + kHeight, left, bottom + kHeight);
  thin_line(out, left, bottom + kHeight, left, bottom);
  write_rail_label(out, layer, place_rail_label(label, origin, PointMM{width, kCell}, kCell, kCell, font), font);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: font_specimen output.gbr [-only characters] [text...]\n");
    return 2;
  }
  auto font = load_stroke_font(builtin_font_document());
  if (!font) {
    std::fprintf(stderr, "the built-in font does not load\n");
    return 1;
  }
  char stroke[64];
  std::snprintf(stroke, sizeof stroke, "%%ADD10C,%.6f*%%", kHeight / 8);
  const std::vector<std::string> header = {"%FSLAX46Y46*%", "%MOMM*%", stroke, "%ADD11C,0.020000*%"};
  LayerFile layer;
  for (const std::string& s : header) layer.lines.push_back(LayerLine{layer.keep(s)});
  layer.header_count = layer.lines.size();

  OutputFile out;
  if (!out.open(argv[1])) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  write_header(out, layer);
  int first_text = 2;
  std::vector<uint32_t> grid;
  if (argc > 3 && std::string(argv[2]) == "-only") {
    for (const char* c = argv[3]; *c != '\0';) grid.push_back(decode_utf8(c, &c));
    first_text = 4;
  } else {
    for (const Glyph& glyph : font->glyphs) grid.push_back(glyph.code_point);
  }
  std::vector<std::string> lines = {"Kestrow panel 2026-12-16 rev. B (42 x 31.5 mm)",
                                    "The quick brown fox jumps over the lazy dog!",
                                    "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5"
                                    "\xC3\xBC \xC5\x81\xC3\xB3"
                                    "d\xC5\xBA \xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
                                    "Stra\xC3\x9F"
                                    "e \xC3\x86\xC3\x98\xC3\x85",
                                    "\xCE\x91\xCE\xB2\xCE\xB3\xCE\xB4 \xCE\xA9 = 4,7 k\xCE\xA9 \xC2\xB1 5 % "
                                    "\xE2\x88\x85 3 \xE2\x89\xA4 x \xE2\x89\xA5 1"};
  for (int k = first_text; k < argc; ++k) lines.emplace_back(argv[k]);
  const int rows = static_cast<int>((grid.size() + kColumns - 1) / kColumns);
  for (size_t k = 0; k < grid.size(); ++k) {
    const int column = static_cast<int>(k % kColumns);
    const int row = static_cast<int>(k / kColumns);
    const PointMM origin{column * kCell * 1.2, (rows - row + static_cast<int>(lines.size()) + 2) * kCell * 1.4};
    // The space is measured but draws nothing; its box still shows its advance.
    text_line(out, layer, *font, utf8(grid[k]), origin, kCell * 1.2);
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    const PointMM origin{0, (lines.size() - k) * kCell * 1.4};
    text_line(out, layer, *font, lines[k], origin, kColumns * kCell * 1.2);
  }
  out.line("M02*");
  return out.close() ? 0 : 1;
}

}  // namespace
}  // namespace kestrow

int main(int argc, char** argv) { return kestrow::run(argc, argv); }
