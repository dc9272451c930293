/*
 * Checks the stroke-font loader and its helpers. A suite fixture loads the built-in SVG font
 * document once, and the tests query it through find_glyph and measure_text for metrics,
 * code-point coverage, stroke shape and text widths. A second group passes hand-built documents
 * from font_document to load_stroke_font to pin down rejection, em-box fallbacks, glyph order,
 * default advances and reading only the given length. One test compares the embedded document byte
 * for byte with iso3098.svg, found through KESTROW_SOURCE_DIR or this source file's directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "font/stroke_font.h"

namespace kestrow {
namespace {

// Wraps a font-face element and glyph markup in the svg, defs and font nesting the loader reads.
// The default attribute gives a 350-unit advance, which kFace's 1000 units per em turn into the
// 0.35 default advance checked below. Passing an empty string leaves the font without a default
// advance.
std::string font_document(const std::string& face, const std::string& glyphs,
                          const std::string& font_attributes = "horiz-adv-x=\"350\"") {
  return "<?xml version=\"1.0\"?>\n<svg><defs><font " + font_attributes + ">" + face + glyphs +
         "</font></defs></svg>\n";
}

// With 1000 units per em, ascent 800 and descent 200 load as 0.8 and 0.2 of the em.
const char* const kFace = "<font-face units-per-em=\"1000\" ascent=\"800\" descent=\"200\"/>";

class BuiltinFont : public testing::Test {
 protected:
  // The font is loaded once for the whole suite and released from its owning pointer, so every
  // TEST_F shares one read-only instance; TearDownTestSuite deletes it and resets the pointer.
  static void SetUpTestSuite() { font_ = load_stroke_font(builtin_font_document()).release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static const StrokeFont* font_;
};
const StrokeFont* BuiltinFont::font_ = nullptr;

TEST_F(BuiltinFont, LoadsWithItsMetrics) {
  ASSERT_NE(font_, nullptr);
  // units_per_em is kept as read, while ascent and descent are stored as fractions of the em.
  EXPECT_EQ(font_->units_per_em, 1000.0);
  EXPECT_DOUBLE_EQ(font_->ascent, 0.8);
  EXPECT_DOUBLE_EQ(font_->descent, 0.2);
  // 396 is the total number of code points in the inclusive ranges listed in
  // CoversExactlyTheAgreedCodePoints.
  ASSERT_EQ(font_->glyphs.size(), 396u);
  const Glyph* space = find_glyph(*font_, ' ');
  ASSERT_NE(space, nullptr);
  EXPECT_DOUBLE_EQ(space->advance, 0.48);
  EXPECT_TRUE(space->segments.empty());
}

TEST_F(BuiltinFont, CoversExactlyTheAgreedCodePoints) {
  // Inclusive first and last pairs. Gaps such as 0x5E, 0x60 and 0x7C are left out, which is why
  // '|' finds no glyph below.
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {0x20, 0x5D},     {0x5F, 0x5F},     {0x61, 0x7B},     {0x7D, 0x7E},     {0xA0, 0x17F},    {0x1CF, 0x1CF},
      {0x228, 0x229},   {0x23E, 0x23E},   {0x391, 0x3A1},   {0x3A3, 0x3A9},   {0x3B1, 0x3C1},   {0x3C3, 0x3C9},
      {0x2030, 0x2030}, {0x2032, 0x2033}, {0x20A7, 0x20A7}, {0x20AC, 0x20AC}, {0x2104, 0x2104}, {0x2190, 0x2193},
      {0x21B7, 0x21B7}, {0x2205, 0x2205}, {0x2211, 0x2211}, {0x221A, 0x221A}, {0x221E, 0x221E}, {0x2221, 0x2221},
      {0x222B, 0x222B}, {0x2248, 0x2248}, {0x2259, 0x2259}, {0x2260, 0x2261}, {0x2264, 0x2265}, {0x22B2, 0x22B3},
      {0x22C2, 0x22C2}, {0x25A1, 0x25A1}, {0x2C66, 0x2C66}};
  std::set<uint32_t> expected;
  for (auto [first, last] : ranges) {
    for (uint32_t c = first; c <= last; ++c) expected.insert(c);
  }
  std::set<uint32_t> loaded;
  // insert().second is false for a repeat, so a code point loaded twice fails here with its value
  // printed.
  for (const Glyph& g : font_->glyphs) EXPECT_TRUE(loaded.insert(g.code_point).second) << g.code_point;
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(find_glyph(*font_, '|'), nullptr);
  // The replacement code point returned for undecodable UTF-8 has no glyph, so bad bytes measure
  // as nothing.
  EXPECT_EQ(find_glyph(*font_, kReplacementCharacter), nullptr);
}

TEST_F(BuiltinFont, DrawsEveryLatinOneAndExtendedACharacterAndTheCommonSigns) {
  // What people put on a rail: every character of Latin-1 and Latin Extended-A, and the signs of units,
  // fractions and directions. Each must draw at least one stroke and move the pen on; the no-break space
  // is the one blank among them and advances like the space.
  std::vector<uint32_t> wanted;
  for (uint32_t c = 0xA1; c <= 0x17F; ++c) wanted.push_back(c);
  // Several of these already lie in 0xA1..0x17F and are checked twice; the ones from 0x20AC on lie
  // outside it.
  for (uint32_t c : {0xB2u, 0xB3u, 0xB9u, 0xBDu, 0xBCu, 0xBEu, 0xB5u, 0xB0u, 0xB7u, 0xABu, 0xBBu, 0x20ACu, 0x2030u,
                     0x2032u, 0x2033u, 0x2192u, 0x2190u, 0x2191u, 0x2193u}) {
    wanted.push_back(c);
  }
  for (uint32_t c : wanted) {
    // Printed in hex, so a failure names its code point in U+ form.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c);
    const Glyph* g = find_glyph(*font_, c);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->advance, 0.0);
    // A glyph made only of 'M' moves would draw nothing, so at least one line or arc is required.
    const bool draws = std::any_of(g->segments.begin(), g->segments.end(),
                                   [](const StrokeSegment& s) { return s.command == 'L' || s.command == 'A'; });
    EXPECT_TRUE(draws);
  }
  const Glyph* no_break_space = find_glyph(*font_, 0xA0);
  ASSERT_NE(no_break_space, nullptr);
  EXPECT_TRUE(no_break_space->segments.empty());
  EXPECT_EQ(no_break_space->advance, find_glyph(*font_, ' ')->advance);
}

TEST_F(BuiltinFont, EntityWrittenCharacters) {
  // Each of these characters is significant in XML markup, so finding a stroked glyph for each
  // shows that the loader read its unicode attribute as text.
  for (uint32_t c : {'<', '>', '"', '&'}) {
    const Glyph* g = find_glyph(*font_, c);
    ASSERT_NE(g, nullptr) << c;
    EXPECT_FALSE(g->segments.empty()) << c;
  }
}

TEST_F(BuiltinFont, GlyphsAreStrokesThatStartWithAMove) {
  // A glyph that began with a line or an arc would draw from the end of the previous character.
  for (const Glyph& g : font_->glyphs) {
    SCOPED_TRACE(g.code_point);
    // The two blanks have no segments by design; the earlier tests check that.
    if (g.code_point == ' ' || g.code_point == 0xA0) continue;  // the blanks
    ASSERT_FALSE(g.segments.empty());
    EXPECT_EQ(g.segments.front().command, 'M');
    EXPECT_GT(g.advance, 0.0);
    // x and y track the pen: each segment's end is where the next one starts, and an arc's i, j
    // offset is measured from there.
    double x = 0.0;
    double y = 0.0;
    for (const StrokeSegment& s : g.segments) {
      EXPECT_TRUE(s.command == 'M' || s.command == 'L' || s.command == 'A') << s.command;
      if (s.command == 'A') {
        // Circular: the end point lies on the circle through the start point.
        const double cx = x + s.i;
        const double cy = y + s.j;
        EXPECT_NEAR(std::hypot(s.x - cx, s.y - cy), std::hypot(s.i, s.j), 0.0005);
      }
      // Every point stays between -0.2, the built-in descent below the baseline, and 1.08 above
      // it; the 1e-9 slack absorbs rounding.
      EXPECT_GE(s.y, -0.2 - 1e-9);
      EXPECT_LE(s.y, 1.08 + 1e-9);
      x = s.x;
      y = s.y;
    }
  }
}

TEST_F(BuiltinFont, TellingGlyphs) {
  struct Telling {
    uint32_t code_point;
    double advance;
    size_t segments;
  };
  // Advances are in em. 'A' at 0.72 is 720 units of the built-in 1000 per em.
  for (const Telling& t : {Telling{'A', 0.72, 5}, Telling{'H', 0.64, 6}, Telling{'O', 0.64, 5}, Telling{'1', 0.40, 3},
                           Telling{'.', 0.24, 2}}) {
    const Glyph* g = find_glyph(*font_, t.code_point);
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->advance, t.advance) << t.code_point;
    EXPECT_EQ(g->segments.size(), t.segments) << t.code_point;
  }
  const Glyph* o = find_glyph(*font_, 'O');
  // In 'O', the second and fourth segments have centre offsets of +0.2 and -0.2 em across, and the
  // second runs clockwise.
  EXPECT_EQ(o->segments[1].command, 'A');
  EXPECT_TRUE(o->segments[1].clockwise);
  EXPECT_NEAR(o->segments[1].i, 0.2, 1e-12);
  EXPECT_NEAR(o->segments[3].i, -0.2, 1e-12);
  // next may be null when only the code point is wanted.
  const Glyph* omega = find_glyph(*font_, decode_utf8("\xCE\xA9", nullptr));
  ASSERT_NE(omega, nullptr);
  EXPECT_FALSE(omega->segments.empty());
}

TEST_F(BuiltinFont, MeasuresText) {
  // 'H' at 0.64 plus 'A' at 0.72 gives 1.36.
  EXPECT_NEAR(measure_text(*font_, "HA"), 1.36, 1e-12);
  // Both '|' and the lone byte 0xFF, which decodes to the replacement code point, have no glyph.
  EXPECT_NEAR(measure_text(*font_, "H|A\xFF"), 1.36, 1e-12);  // characters without a glyph add nothing
  // 0.72 + 0.48 + 0.72 = 1.92: the space counts with its own advance.
  EXPECT_NEAR(measure_text(*font_, "A A"), 1.92, 1e-12);
  EXPECT_EQ(measure_text(*font_, "|||"), 0.0);
  // An overlong two-byte form decodes to the replacement code point, which has no glyph.
  EXPECT_EQ(measure_text(*font_, "\xC0\x80"), 0.0);
  EXPECT_EQ(measure_text(*font_, ""), 0.0);
  // A null text is accepted and measures 0.
  EXPECT_EQ(measure_text(*font_, nullptr), 0.0);
  EXPECT_NEAR(measure_text(*font_, "\xCE\xA9"), find_glyph(*font_, 0x3A9)->advance, 1e-12);
}

TEST(BuiltinFontDocument, IsTheGeneratedSvgFile) {
  // The embedded constant and iso3098.svg come out of the same generator run; a hand edit of one of them
  // would make the font that ships differ from the one reviewed.
  const char* root = std::getenv("KESTROW_SOURCE_DIR");
  const std::string here = __FILE__;
  // KESTROW_SOURCE_DIR, when set, names the source root. Otherwise the path of this source file is
  // cut at its last '/'.
  const std::string dir = root != nullptr ? std::string(root) + "/src/font" : here.substr(0, here.rfind('/'));
  // Binary mode keeps newline translation from changing the bytes being compared.
  std::ifstream in(dir + "/iso3098.svg", std::ios::binary);
  ASSERT_TRUE(in) << dir;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(builtin_font_document()), file);
}

TEST_F(BuiltinFont, LeavesTheDocumentUntouched) {
  // The text is copied before a second load and compared afterwards, which shows that parsing does
  // not modify the buffer it reads.
  const std::string before(builtin_font_document());
  auto again = load_stroke_font(builtin_font_document());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(builtin_font_document()), before);
}

TEST(LoadStrokeFont, RejectsUnusableDocuments) {
  // The glyph itself is valid, so each case fails only because of the defect its name gives.
  const std::string glyph = "<glyph unicode=\"a\" d=\"M 0,0 L 1,1\"/>";
  const struct {
    const char* name;
    std::string document;
  } cases[] = {
      {"empty", ""},
      {"no markup", "just text"},
      {"root is not svg", "<svg2><defs><font>" + std::string(kFace) + "</font></defs></svg2>"},
      {"no defs", "<svg><font>" + std::string(kFace) + "</font></svg>"},
      {"no font", "<svg><defs><fnt>" + std::string(kFace) + "</fnt></defs></svg>"},
      {"no font-face", font_document("", glyph)},
      {"no units-per-em", font_document("<font-face ascent=\"800\" descent=\"200\"/>", glyph)},
      {"units-per-em 0.1", font_document("<font-face units-per-em=\"0.1\"/>", glyph)},
      {"units-per-em negative", font_document("<font-face units-per-em=\"-1000\"/>", glyph)},
      {"units-per-em not a number", font_document("<font-face units-per-em=\"em\"/>", glyph)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_stroke_font(c.document), nullptr);
  }
}

// 2048 units with ascent 1638.4 and descent 409.6 scale to 0.8 and 0.2. A missing, zero or
// negative ascent, or a missing descent, gives both 0.8 and 0.2, even when the other value is
// present.
TEST(LoadStrokeFont, EmBoxFallsBackToFourFifthsAboveTheBaseline) {
  const struct {
    const char* face;
    double ascent;
    double descent;
  } cases[] = {
      {"<font-face units-per-em=\"2048\" ascent=\"1638.4\" descent=\"409.6\"/>", 0.8, 0.2},
      {"<font-face units-per-em=\"1000\" ascent=\"700\" descent=\"300\"/>", 0.7, 0.3},
      {"<font-face units-per-em=\"1000\" descent=\"300\"/>", 0.8, 0.2},
      {"<font-face units-per-em=\"1000\" ascent=\"0\" descent=\"300\"/>", 0.8, 0.2},
      {"<font-face units-per-em=\"1000\" ascent=\"700\"/>", 0.8, 0.2},
      {"<font-face units-per-em=\"500\" ascent=\"-400\" descent=\"100\"/>", 0.8, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    // Empty glyph markup still loads, with no glyphs.
    auto font = load_stroke_font(font_document(c.face, ""));
    ASSERT_NE(font, nullptr);
    EXPECT_NEAR(font->ascent, c.ascent, 1e-12);
    EXPECT_NEAR(font->descent, c.descent, 1e-12);
    EXPECT_TRUE(font->glyphs.empty());
  }
}

TEST(LoadStrokeFont, ReadsGlyphsInDocumentOrder) {
  // Only the first character of a unicode attribute counts, and missing-glyph does not become a
  // glyph. A glyph without an advance takes the font's 350, which is 0.35. A glyph without unicode
  // gets code point 0. A repeated code point is stored, but find_glyph returns the first one.
  const std::string glyphs =
      "<glyph unicode=\"&#x3A9;x\" horiz-adv-x=\"500\" d=\"M 0,0 L 100,0\"/>"  // only the first character
      "<missing-glyph horiz-adv-x=\"999\"/>"
      "<glyph unicode=\"b\"/>"                    // no advance: the font's default
      "<glyph horiz-adv-x=\"250\" d=\"M 0,0\"/>"  // no unicode: code point 0
      "<glyph unicode=\"&lt;\" horiz-adv-x=\"100\"/>"
      "<glyph unicode=\"b\" horiz-adv-x=\"700\"/>";  // a second b is never found
  auto font = load_stroke_font(font_document(kFace, glyphs));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->glyphs.size(), 5u);
  EXPECT_EQ(font->glyphs[0].code_point, 0x3A9u);
  EXPECT_DOUBLE_EQ(font->glyphs[0].advance, 0.5);
  ASSERT_EQ(font->glyphs[0].segments.size(), 2u);
  // 100 units over 1000 per em gives 0.1.
  EXPECT_DOUBLE_EQ(font->glyphs[0].segments[1].x, 0.1);
  EXPECT_DOUBLE_EQ(font->glyphs[1].advance, 0.35);
  EXPECT_TRUE(font->glyphs[1].segments.empty());
  EXPECT_EQ(font->glyphs[2].code_point, 0u);
  EXPECT_EQ(font->glyphs[3].code_point, static_cast<uint32_t>('<'));
  EXPECT_EQ(find_glyph(*font, 'b'), &font->glyphs[1]);
  EXPECT_EQ(find_glyph(*font, 'c'), nullptr);
  // 'b' at 0.35, the 0x3A9 glyph at 0.5 and '<' at 0.1.
  EXPECT_NEAR(measure_text(*font, "b\xCE\xA9<"), 0.35 + 0.5 + 0.1, 1e-12);

  // An empty font_attributes removes the default, so a glyph with no horiz-adv-x advances 0.
  auto no_default = load_stroke_font(font_document(kFace, "<glyph unicode=\"b\"/>", ""));
  ASSERT_NE(no_default, nullptr);
  EXPECT_EQ(no_default->glyphs[0].advance, 0.0);
}

TEST(LoadStrokeFont, UsesAPartlyParsedDocumentAsFarAsItReaches) {
  // The text stops after the second glyph and has no closing tags; the loader keeps what it read
  // instead of failing.
  auto font = load_stroke_font(
      "<svg><defs><font horiz-adv-x=\"350\"><font-face units-per-em=\"1000\"/>"
      "<glyph unicode=\"a\" d=\"M 0,0 L 10,10\"/><glyph unicode=\"b\"/>");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->glyphs.size(), 2u);
  EXPECT_EQ(font->glyphs[1].code_point, static_cast<uint32_t>('b'));
}

TEST(LoadStrokeFont, ReadsOnlyTheGivenLength) {
  const std::string prefix = std::string("<svg><defs><font>") + kFace + "<glyph unicode=\"a\"/>";
  // The bytes after the view would add a glyph if the loader read past its end.
  const std::string buffer = prefix + "<glyph unicode=\"b\"/></font></defs></svg>";
  // The view covers only the prefix, which ends without closing tags and without a NUL at its end.
  const std::string_view view(buffer.data(), prefix.size());
  auto font = load_stroke_font(view);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->glyphs.size(), 1u);
}

}  // namespace
}  // namespace kestrow
