#include "gerber/vcut_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gerber/gerber_file.h"
#include "support/crlf_lines.h"

namespace kestrow {
namespace {

std::unique_ptr<LayerFile> layer_from(const std::string& text) {
  auto file = std::make_unique<LayerFile>();
  file->name = "board.gm1";
  read_gerber_statements(*file, text);
  return file;
}

std::vector<std::string> statements_of(const std::string& bytes) {
  EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "every statement ends with CR LF";
  return crlf_lines(bytes);
}

// A vertical line at x = 40 mm and a horizontal one at y = 30 mm, both across a panel from -5 to 125 / 65 mm.
const std::vector<CutLine> kLines = {{true, 40.0, -5.0, 65.0}, {false, 30.0, -5.0, 125.0}};

TEST(VcutWriter, ProfileLinesInTheProfilesOwnFormat) {
  struct Case {
    const char* header;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nM02*\n",
       {"G01*", "X40000000Y-5000000D02*", "X40000000Y65000000D01*", "X-5000000Y30000000D02*",
        "X125000000Y30000000D01*"}},
      // 40 mm = 1.5748 in, -5 mm = -0.19685 in, with five decimals
      {"%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.00400*%\nD10*\nM02*\n",
       {"G01*", "X157480Y-19685D02*", "X157480Y255906D01*", "X-19685Y118110D02*", "X492126Y118110D01*"}},
  };
  for (const Case& c : cases) {
    auto profile = layer_from(c.header);
    std::string bytes;
    {
      OutputFile out(&bytes);
      write_profile_cut_lines(out, *profile, kLines);
      out.close();
    }
    EXPECT_EQ(statements_of(bytes), c.expected) << c.header;
  }
  std::string none;
  {
    OutputFile out(&none);
    write_profile_cut_lines(out, *layer_from(cases[0].header), {});
  }
  EXPECT_EQ(none, "");
}

TEST(VcutWriter, TheVcutFileHoldsOnlyTheLines) {
  std::string bytes;
  {
    OutputFile out(&bytes);
    write_vcut_file(out, kLines);
    out.close();
  }
  auto lines = statements_of(bytes);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_TRUE(lines[0].starts_with("%TF.GenerationSoftware,Morvanta,Kestrower,"));
  const std::vector<std::string> rest(lines.begin() + 1, lines.end());
  const std::vector<std::string> expected = {"%TF.FileFunction,Vcut*%",
                                             "%TF.FilePolarity,Positive*%",
                                             "%FSLAX46Y46*%",
                                             "%MOMM*%",
                                             "%LPD*%",
                                             "%ADD10C,0.100000*%",
                                             "D10*",
                                             "G01*",
                                             "X40000000Y-5000000D02*",
                                             "X40000000Y65000000D01*",
                                             "X-5000000Y30000000D02*",
                                             "X125000000Y30000000D01*",
                                             "M02*"};
  EXPECT_EQ(rest, expected);
}

class VcutNotesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = load_stroke_font(builtin_font_document()).release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static StrokeFont* font_;
};
StrokeFont* VcutNotesTest::font_ = nullptr;

/// The points the notes' statements reach, in mm (a metric legend with six decimals).
struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

// Each note stands inside the rail at its line's end, beside the line on the side towards the panel's
// middle; a vertical line's notes are on the bottom and top rails, a horizontal line's on the side rails.
TEST_F(VcutNotesTest, BesideBothEndsOfEveryLineOnTheRails) {
  auto legend = layer_from("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.150000*%\n%ADD11C,0.250000*%\nM02*\n");
  // A panel from (-5, -5) to (125, 65) with 5 mm rails all round: its middle is (60, 30).
  VcutAxes axes;
  axes.note_height = 2.0;
  axes.note_stroke = 0.25;
  VcutNoteRoom room;
  room.side_rail = room.end_rail = 5.0;
  room.low = {-5.0, -5.0};
  room.high = {125.0, 65.0};
  room.length = measure_text(*font_, kVcutNote) * axes.note_height;
  room.em_middle = (font_->descent - font_->ascent) / 2;
  // x = 40 lies left of the middle: its notes go right of it; y = 50 lies above: its notes go below it.
  const std::vector<CutLine> lines = {{true, 40.0, -5.0, 65.0}, {false, 50.0, -5.0, 125.0}};
  LegendObstacles obstacles;
  VcutNotes notes = place_vcut_notes(lines, axes, room, obstacles);
  EXPECT_EQ(notes.notes.size(), 4u);
  EXPECT_EQ(obstacles.texts.size(), 4u);
  std::string bytes;
  {
    OutputFile out(&bytes);
    write_vcut_notes(out, *legend, notes, *font_);
    out.close();
  }
  auto statements = statements_of(bytes);
  ASSERT_GE(statements.size(), 3u);
  EXPECT_EQ(statements[0], "G01*");
  EXPECT_EQ(statements[1], "D11*");
  // Sort every point into the rail it lies in.
  Box bottom, top, left, right;
  for (const std::string& s : statements) {
    if (s.empty() || s[0] != 'X') continue;
    const double x = std::strtol(s.c_str() + 1, nullptr, 10) / 1e6;
    const double y = std::strtol(s.c_str() + s.find('Y') + 1, nullptr, 10) / 1e6;
    Box& b = y < 0 ? bottom : y > 60 ? top : x < 0 ? left : x > 120 ? right : bottom;
    ASSERT_TRUE(y < 0 || y > 60 || x < 0 || x > 120) << "a note outside the rails at " << x << "," << y;
    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
  }
  for (const Box* b : {&bottom, &top}) {
    EXPECT_GE(b->x0, 40.4);  // right of the line, 0.5 mm apart (less a little for the glyphs' side bearing)
    EXPECT_LE(b->x1, 60.0);
  }
  EXPECT_GT(bottom.y0, -5.0);
  EXPECT_LT(bottom.y1, 0.0);
  EXPECT_GT(top.y0, 60.0);
  EXPECT_LT(top.y1, 65.0);
  for (const Box* b : {&left, &right}) {
    EXPECT_LE(b->y1, 49.6);  // below the line
    EXPECT_GE(b->y0, 30.0);
  }
  EXPECT_GT(left.x0, -5.0);
  EXPECT_LT(left.x1, 0.0);
  EXPECT_GT(right.x0, 120.0);
  EXPECT_LT(right.x1, 125.0);

  // Without the stroke aperture, or without rails at the ends, nothing is written.
  std::string none;
  {
    OutputFile out(&none);
    notes.stroke = 0.5;
    write_vcut_notes(out, *legend, notes, *font_);
    room.side_rail = room.end_rail = 0.0;
    LegendObstacles nothing;
    write_vcut_notes(out, *legend, place_vcut_notes(lines, axes, room, nothing), *font_);
  }
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace kestrow
