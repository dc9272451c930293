#include "gerber/rail_label.h"

#include <gtest/gtest.h>

#include "layers/report.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrow {
namespace {

/// A legend layer whose header is the given statements.
LayerFile legend_layer(const std::vector<std::string>& header) {
  LayerFile layer;
  layer.name = "board.gto";
  for (const std::string& statement : header) layer.lines.push_back(LayerLine{layer.keep(statement)});
  layer.header_count = layer.lines.size();
  return layer;
}

const std::vector<std::string> kMetricHeader = {"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.100000*%", "%ADD11C,0.375000*%"};

class RailLabel : public testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = load_stroke_font(builtin_font_document()).release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }

  /// The label statements for a 100 x 80 mm panel at the origin with 5 mm rails, 3 mm text.
  static std::string label(Edge edge, const std::string& text, const LayerFile& layer = metric()) {
    LabelSpec settings{edge, text, 3.0, 0.375};
    std::string sink;
    {
      OutputFile out(&sink);
      write_rail_label(out, layer, place_rail_label(settings, PointMM{0, 0}, PointMM{100, 80}, 5.0, 5.0, *font_),
                       *font_);
      out.close();
    }
    return sink;
  }
  static const LayerFile& metric() {
    static const LayerFile layer = legend_layer(kMetricHeader);
    return layer;
  }
  static const StrokeFont* font_;
};
const StrokeFont* RailLabel::font_ = nullptr;

TEST_F(RailLabel, BottomRailWorkedExample) {
  const std::string out = label(Edge::Bottom, "HA");
  // Aperture selection, then the first stroke of the H: x = 47.96 + 0.12 * 3, y from 1.6 + 0.12 to 1.6 + 2.28.
  const std::string start =
      "G01*\r\nD11*\r\nX48320000Y1720000D02*\r\nX48320000Y3880000D01*\r\nX49520000Y1720000D02*\r\n";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // The A starts one H advance (0.64 em) further on.
  EXPECT_NE(out.find("X50240000Y1720000D02*\r\nX50960000Y3880000D01*\r\n"), std::string::npos);
  EXPECT_EQ(out.find("G02*"), std::string::npos);
}

TEST_F(RailLabel, TurnsTheTextOnEachRail) {
  const struct {
    Edge edge;
    const char* move;  // the first stroke of the H, from its foot to its top
    const char* draw;
  } cases[] = {
      {Edge::Bottom, "X48320000Y1720000D02*", "X48320000Y3880000D01*"},
      {Edge::Top, "X51680000Y78280000D02*", "X51680000Y76120000D01*"},
      {Edge::Left, "X1720000Y41680000D02*", "X3880000Y41680000D01*"},
      {Edge::Right, "X98280000Y38320000D02*", "X96120000Y38320000D01*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edge));
    const std::string out = label(c.edge, "HA");
    EXPECT_EQ(out.substr(0, 12), "G01*\r\nD11*\r\n");
    EXPECT_EQ(out.find(std::string(c.move) + "\r\n" + c.draw + "\r\n"), 12u);
  }
}

TEST_F(RailLabel, ArcsAreSelfContainedGroupsThatTurnWithTheText) {
  // O: a clockwise half circle over its top from (0.12, 0.56) to (0.52, 0.56) em, centre 0.2 em to the right.
  const struct {
    Edge edge;
    const char* start;
    const char* arc;
  } cases[] = {
      {Edge::Bottom, "X49400000Y3280000D02*", "X50600000Y3280000I600000J0D01*"},
      // Negative offsets: half a unit is added before the fraction is cut, as every writer rounds.
      {Edge::Top, "X50600000Y76720000D02*", "X49400000Y76720000I-599999J0D01*"},
      {Edge::Left, "X3280000Y40600000D02*", "X3280000Y39400000I0J-599999D01*"},
      {Edge::Right, "X96720000Y39400000D02*", "X96720000Y40600000I0J600000D01*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edge));
    const std::string out = label(c.edge, "O");
    const std::string expected =
        std::string("G01*\r\nD11*\r\n") + c.start + "\r\nG02*\r\nG75*\r\n" + c.arc + "\r\nG01*\r\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
  }
}

TEST_F(RailLabel, InchFileCoordinates) {
  const LayerFile inch = legend_layer({"%FSLAX24Y24*%", "%MOIN*%", "%ADD12C,0.0148*%"});
  // 48.32 mm and 1.72 mm in ten-thousandths of an inch.
  const std::string start = "G01*\r\nD12*\r\nX19024Y677D02*\r\nX19024Y";
  EXPECT_EQ(label(Edge::Bottom, "HA", inch).substr(0, start.size()), start);
}

TEST_F(RailLabel, WritesNothingWithoutSomethingToDraw) {
  const LayerFile no_aperture = legend_layer({"%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.100000*%"});
  EXPECT_EQ(label(Edge::None, "HA"), "");
  EXPECT_EQ(label(static_cast<Edge>(7), "HA"), "");  // no such rail: nothing, not a stray label
  EXPECT_EQ(label(Edge::Bottom, "HA", no_aperture), "");
  for (const char* text : {"", "   ", "\t \x01", "|||", "\xFF\xC0\x80"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_EQ(label(Edge::Bottom, text), "");
  }
}

TEST_F(RailLabel, WhichCharactersCountForCentring) {
  const std::string ha = label(Edge::Bottom, "HA");
  EXPECT_EQ(label(Edge::Bottom, " \t HA"), ha);  // leading blanks are dropped
  EXPECT_EQ(label(Edge::Bottom, "H|A"), ha);     // a character without a glyph leaves no gap
  EXPECT_EQ(label(Edge::Bottom,
                  "H\xFF"
                  "A"),
            ha);  // nor does invalid UTF-8
  EXPECT_EQ(label(Edge::Bottom,
                  "H\x01"
                  "A"),
            ha);  // nor a control character after the start
  // A trailing space counts: the text moves left by half its 0.48 em.
  EXPECT_EQ(label(Edge::Bottom, "HA ").substr(12, 23), "X47600000Y1720000D02*\r\n");
  // A space inside moves the A on by 0.48 em.
  EXPECT_NE(label(Edge::Bottom, "H A").find("X50960000Y1720000D02*"), std::string::npos);
}

TEST_F(RailLabel, DrawsALeadingNonAsciiCharacter) {
  const Glyph* omega = find_glyph(*font_, 0x3A9);
  ASSERT_NE(omega, nullptr);
  const std::string out = label(Edge::Bottom, "\xCE\xA9");
  size_t moves_and_draws = 0;
  for (size_t at = out.find("D0"); at != std::string::npos; at = out.find("D0", at + 1)) ++moves_and_draws;
  EXPECT_EQ(moves_and_draws, omega->segments.size());
}

TEST_F(RailLabel, NamesEveryCharacterItLeavesOutOnce) {
  const struct {
    const char* text;
    const char* messages;
  } cases[] = {
      {"Rev B \xC3\x84\xC5\x81\xCE\xA9", ""},
      {"  \t|A|", "WARNING: The font has no character '|' (U+007C); the label is drawn without it.\n"},
      {"\xE2\x9C\x93 ok \xE2\x9C\x93 \xE2\x98\x85",
       "WARNING: The font has no character '\xE2\x9C\x93' (U+2713); the label is drawn without it.\n"
       "WARNING: The font has no character '\xE2\x98\x85' (U+2605); the label is drawn without it.\n"},
      {"\xF0\x9F\x98\x80",
       "WARNING: The font has no character '\xF0\x9F\x98\x80' (U+1F600); the label is drawn "
       "without it.\n"},
      {"A\tB\x7F",
       "WARNING: The font has no character U+0009; the label is drawn without it.\n"
       "WARNING: The font has no character U+007F; the label is drawn without it.\n"},
      {"A\xFF\xC0\x80\xFF\xC3",
       "WARNING: The label text holds bytes that are not UTF-8 (0xFF); the label is drawn without them.\n"
       "WARNING: The label text holds bytes that are not UTF-8 (0xC0 0x80); the label is drawn without them.\n"
       "WARNING: The label text holds bytes that are not UTF-8 (0xC3); the label is drawn without them.\n"},
      {"\xEF\xBF\xBD", "WARNING: The font has no character '\xEF\xBF\xBD' (U+FFFD); the label is drawn without it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    std::string messages;
    {
      ReportCapture capture(messages);
      report_missing_label_characters(c.text, *font_);
    }
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace kestrow
