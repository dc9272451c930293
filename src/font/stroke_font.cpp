// Loading the stroke font from its SVG font document, finding glyphs and measuring text.

#include "font/stroke_font.h"

#include <cstring>
#include <string>

#include "font/svg_number.h"
#include "xml/xml_reader.h"

namespace kestrow {

namespace {

// The font-face metrics in em units; false when units-per-em is missing or not above 0.1.
bool read_font_face(const XmlNode* font_element, StrokeFont& font) {
  const XmlNode* face = find_child(font_element, "font-face");
  if (face == nullptr) return false;
  font.units_per_em = svg_number_value(attribute_value(face, "units-per-em"));
  if (!(font.units_per_em > 0.1)) return false;
  font.ascent = svg_number_value(attribute_value(face, "ascent"));
  font.descent = svg_number_value(attribute_value(face, "descent"));
  if (!(font.ascent > 0.1) || !(font.descent > 0.1)) {
    // Without a usable em box, split the em in the usual 4:1 ratio.
    font.ascent = 0.8 * font.units_per_em;
    font.descent = font.units_per_em - font.ascent;
  }
  font.ascent /= font.units_per_em;
  font.descent /= font.units_per_em;
  return true;
}

Glyph read_glyph(const XmlNode* element, double units_per_em, double default_advance) {
  Glyph glyph;
  if (const char* unicode = attribute_value(element, "unicode")) glyph.code_point = decode_utf8(unicode, nullptr);
  const char* advance = attribute_value(element, "horiz-adv-x");
  glyph.advance = advance ? svg_number_value(advance) / units_per_em : default_advance;
  if (const char* d = attribute_value(element, "d")) {
    glyph.segments = parse_glyph_path(std::string_view(d, std::strlen(d)), units_per_em);
  }
  return glyph;
}

}  // namespace

std::unique_ptr<StrokeFont> load_stroke_font(std::string_view document) {
  // The reader parses in place, so it works on a copy; std::string keeps a NUL after the bytes.
  std::string copy(document);
  XmlDocumentPtr xml = parse_xml_buffer(copy.data(), copy.size());
  // A document that parsed only partly is used as far as its tree reaches.
  if (!xml || xml->name == nullptr || std::strcmp(xml->name, "svg") != 0) return nullptr;
  const XmlNode* font_element = find_child(find_child(xml.get(), "defs"), "font");
  if (font_element == nullptr) return nullptr;

  auto font = std::make_unique<StrokeFont>();
  double default_advance = svg_number_value(attribute_value(font_element, "horiz-adv-x"));
  if (!read_font_face(font_element, *font)) return nullptr;
  default_advance /= font->units_per_em;

  font->glyphs.reserve(16);
  for (const XmlNode* g = find_child(font_element, "glyph"); g != nullptr; g = g->next_same_name) {
    font->glyphs.push_back(read_glyph(g, font->units_per_em, default_advance));
  }
  return font;
}

const Glyph* find_glyph(const StrokeFont& font, uint32_t code_point) {
  for (const Glyph& glyph : font.glyphs) {
    if (glyph.code_point == code_point) return &glyph;
  }
  return nullptr;
}

double measure_text(const StrokeFont& font, const char* text) {
  double width = 0.0;
  if (text == nullptr) return width;
  while (*text != '\0') {
    if (const Glyph* glyph = find_glyph(font, decode_utf8(text, &text))) width += glyph->advance;
  }
  return width;
}

}  // namespace kestrow
