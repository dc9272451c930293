// Feeds arbitrary bytes to the stroke font: as a font document, as glyph path data, and as label text
// drawn with the built-in font on every rail.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "font/stroke_font.h"
#include "gerber/rail_label.h"

namespace {

const kestrow::StrokeFont& builtin() {
  static const auto font = kestrow::load_stroke_font(kestrow::builtin_font_document());
  return *font;
}

const kestrow::LayerFile& legend() {
  static const kestrow::LayerFile layer = [] {
    kestrow::LayerFile file;
    for (const char* s : {"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.375*%"}) {
      file.lines.push_back(kestrow::LayerLine{file.keep(s)});
    }
    file.header_count = file.lines.size();
    return file;
  }();
  return layer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto font = kestrow::load_stroke_font(bytes)) {
    for (const kestrow::Glyph& g : font->glyphs) (void)kestrow::find_glyph(*font, g.code_point);
  }
  (void)kestrow::parse_glyph_path(bytes, 1000.0);

  const std::string text(bytes.substr(0, 99));
  (void)kestrow::measure_text(builtin(), text.c_str());
  // One writer for every run: its 1 MiB buffer would otherwise dominate the time of a run.
  static std::string sink;
  static kestrow::OutputFile out(&sink);
  for (kestrow::Edge edge :
       {kestrow::Edge::None, kestrow::Edge::Bottom, kestrow::Edge::Top, kestrow::Edge::Left, kestrow::Edge::Right}) {
    kestrow::LabelSpec label{edge, text, 3.0, 0.375};
    const kestrow::LabelPlace place =
        kestrow::place_rail_label(label, kestrow::PointMM{0, 0}, kestrow::PointMM{100, 80}, 5.0, 5.0, builtin());
    kestrow::write_rail_label(out, legend(), place, builtin());
  }
  out.flush();
  sink.clear();
  return 0;
}
