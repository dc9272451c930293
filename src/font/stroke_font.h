#pragma once
// The built-in single-stroke font: loading it from its SVG font document, UTF-8 decoding and measuring.
//
// Every length in a loaded font is in em units (font units divided by units-per-em), so multiplying by the
// text height in millimetres gives millimetres. Glyph coordinates have the baseline at y = 0, y upwards.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrow {

/// One pen movement of a glyph. `command` is 'M' (move), 'L' (line), 'H' / 'V' (horizontal / vertical
/// line) or 'A' (circular arc), always upper case; x, y is the absolute end point. For an arc, i, j is the
/// centre minus the start point and `clockwise` tells its direction; both are 0 for the other commands.
struct StrokeSegment {
  char command = 0;
  double x = 0.0;
  double y = 0.0;
  double i = 0.0;
  double j = 0.0;
  bool clockwise = false;
};

/// One character of the font: its code point (0 when the document names none), its advance and its
/// strokes (empty for a glyph without path data, such as the space).
struct Glyph {
  uint32_t code_point = 0;
  double advance = 0.0;
  std::vector<StrokeSegment> segments;
};

/// A loaded stroke font: units-per-em as read, the em box above and below the baseline (em units, both
/// positive) and the glyphs in document order.
struct StrokeFont {
  double units_per_em = 0.0;
  double ascent = 0.0;
  double descent = 0.0;
  std::vector<Glyph> glyphs;
};

/// Code point given for every malformed UTF-8 sequence; the font has no glyph for it.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

/// Loads an SVG font document (the text is copied; the caller's stays untouched). Null when the document
/// has no svg/defs/font structure or no units-per-em above 0.1.
std::unique_ptr<StrokeFont> load_stroke_font(std::string_view document);

/// The first glyph in document order with this code point, or null.
const Glyph* find_glyph(const StrokeFont& font, uint32_t code_point);

/// The code point of the UTF-8 character at `position` (U+FFFD for a malformed one); stores the position of
/// the following character in `*next` when `next` is given. At the terminating NUL it returns 0 and stays
/// there, and a malformed sequence stops before any NUL inside it, so a walk never leaves the text.
uint32_t decode_utf8(const char* position, const char** next);

/// The width of a NUL-terminated UTF-8 text in em units: the sum of the advances of its characters that
/// have a glyph.
double measure_text(const StrokeFont& font, const char* text);

/// The strokes of one glyph's SVG path data, scaled to em units. Understands M, L, H, V and circular A in
/// both cases; other commands and their numbers are stepped over without storing anything. Empty for a
/// units-per-em that is not a positive number.
std::vector<StrokeSegment> parse_glyph_path(std::string_view path, double units_per_em);

/// The built-in ISO3098 font document (an SVG font in UTF-8).
std::string_view builtin_font_document();

}  // namespace kestrow
