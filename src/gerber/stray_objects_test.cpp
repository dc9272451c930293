/*
 * Checks find_stray_objects and leave_out_objects on small bodies read after one fixed header,
 * measured against a 50 x 30 mm board with 1 mm kept around it and 2 mm to the next copy. The
 * cases check how many objects go and how many are said, where the left-out ones lie, and the
 * exact body text left behind.
 */
#include "gerber/stray_objects.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

// Millimetres with three decimals: 1 mm is 1000 units. A 2 mm circle, a 1 x 4 mm rectangle and a macro.
const std::string kHeader = "%FSLAX33Y33*%\n%MOMM*%\n%AMBLOB*1,1,9,0,0*%\n%ADD10C,2*%\n%ADD11R,1X4*%\n%ADD12BLOB*%\n";

// Each body is read after the same header, so apertures D10 to D12 are defined in every case.
LayerFile layer_of(const std::string& body) {
  LayerFile layer;
  layer.name = "board.gtl";
  read_gerber_statements(layer, kHeader + body);
  return layer;
}

// Only the statements from header_count on, so a case compares the body together with any
// statements inserted into it.
std::string body_of(const LayerFile& layer) {
  std::string text;
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) text += std::string(layer.lines[i].text) + "\n";
  return text;
}

// A 50 x 30 mm board with 2 mm between the copies: objects wholly beyond 1 mm go, those past 2 mm are said.
BoardRoom room() {
  BoardRoom r;
  // Left-out limits lie at x = -1 and 51, y = -1 and 31; reaching limits at -2, 52, -2 and 32.
  r.board = {0, 0, 50, 30};
  r.keep_x = r.keep_y = 1.0;
  r.reach_x = r.reach_y = 2.0;
  return r;
}

TEST(StrayObjects, WhatGoesAndWhatIsSaid) {
  struct Case {
    const char* what;
    std::string body;
    size_t left_out;
    size_t reaching;
  };
  // A flash at y = -1.9 with the 2 mm circle covers -2.9 to -0.9: its top stays above -1, so it is
  // kept, but its bottom passes -2, so it is said; at y = -2.1 its top is -1.1 and it goes. The
  // macro's size is unknown, so its point beyond the room makes it reaching, never left out.
  const Case cases[] = {
      {"on the board", "D10*\nX1000Y1000D02*\nX49000Y1000D01*\nX25000Y15000D03*\n", 0, 0},
      {"a flash below, its circle short of the kept room but past the next copy's edge", "D10*\nX25000Y-1900D03*\n", 0,
       1},
      {"a flash below, its circle past it", "D10*\nX25000Y-2100D03*\n", 1, 0},
      {"a rectangle standing 2 mm up from its point, left of the board", "D11*\nX-1200Y15000D03*\n", 0, 0},
      {"a rectangle lying off to the right", "D11*\nX51600Y15000D03*\n", 1, 0},
      {"a draw from the board into the next copy", "D10*\nX25000Y29000D02*\nX25000Y33000D01*\n", 0, 1},
      {"a region wholly above", "G36*\nX0Y40000D02*\nX5000Y40000D01*\nX5000Y45000D01*\nX0Y40000D01*\nG37*\n", 1, 0},
      {"an arc whose bulge reaches the board: kept, and said as it starts in the next copy",
       "D10*\nG75*\nX10000Y-4000D02*\nG02X20000Y-4000I5000J0D01*\n", 0, 1},
      {"an arc below the board, bulging away", "D10*\nG75*\nX10000Y-4000D02*\nG03X20000Y-4000I5000J0D01*\n", 1, 0},
      {"a macro flash whose size is not known: kept, and said", "D12*\nX25000Y-9000D03*\n", 0, 1},
      {"bare flashes at the current point, one on the board and one below it",
       "D10*\nX25000Y15000D02*\nD03*\nX25000Y-5000D02*\nD03*\n", 1, 0},
  };
  for (const Case& c : cases) {
    const StrayObjects stray = find_stray_objects(layer_of(c.body), room());
    EXPECT_EQ(stray.left_out.size(), c.left_out) << c.what;
    EXPECT_EQ(stray.reaching, c.reaching) << c.what;
  }
}

TEST(StrayObjects, WhereTheyLie) {
  // Boxes 9..11 x -9..-7 (below) and -10..-8 x 14..16 (left); the flash at (25, 15) stays.
  const StrayObjects stray =
      find_stray_objects(layer_of("D10*\nX10000Y-8000D03*\nX-9000Y15000D03*\nX25000Y15000D03*\n"), room());
  ASSERT_EQ(stray.left_out.size(), 2u);
  EXPECT_EQ(stray.left_out_sides, kOffBelow | kOffLeft);
  EXPECT_EQ(side_words(stray.left_out_sides), "bottom and left");
  EXPECT_DOUBLE_EQ(stray.left_out_box.xmin, -10.0);
  EXPECT_DOUBLE_EQ(stray.left_out_box.ymin, -9.0);
  EXPECT_DOUBLE_EQ(stray.left_out_box.xmax, 11.0);
  EXPECT_DOUBLE_EQ(stray.left_out_box.ymax, 16.0);
}

// What follows a left-out object draws as it did: from the point the object left, with the modal operation
// and the modes it set.
TEST(StrayObjects, WhatFollowsDrawsAsBefore) {
  struct Case {
    const char* what;
    std::string body;
    std::string kept;
  };
  // In the first case the draw ending at (12, -5) goes and a move to that point takes its place;
  // the modal Y15000 gets the D03 the dropped flash left in force; a region keeps only its G03 and
  // G01.
  const Case cases[] = {
      {"a draw that starts where a left-out draw ended", "D10*\nX10000Y-9000D02*\nX12000Y-5000D01*\nX12000Y15000D01*\n",
       "D10*\nX10000Y-9000D02*\nX12000Y-5000D02*\nX12000Y15000D01*\n"},
      {"a modal flash after a left-out flash", "D10*\nX20000Y-6000D03*\nY15000*\n",
       "D10*\nX20000Y-6000D02*\nY15000D03*\n"},
      {"a bare flash below the board, then one on it", "D10*\nX20000Y-6000D02*\nD03*\nX20000Y15000D02*\nD03*\n",
       "D10*\nX20000Y-6000D02*\nX20000Y-6000D02*\nX20000Y15000D02*\nD03*\n"},
      {"a region's modes outlive it",
       "D10*\nG36*\nX0Y-9000D02*\nG03X0Y-5000I0J2000D01*\nG01X0Y-9000D01*\nG37*\nX5000Y5000D02*\nG75*\n",
       "D10*\nG03*\nG01*\nX0Y-9000D02*\nX5000Y5000D02*\nG75*\n"},
      {"the mode of a left-out arc", "D10*\nG75*\nX10000Y-4000D02*\nG03X20000Y-4000I5000J0D01*\nX30000Y15000D02*\n",
       "D10*\nG75*\nX10000Y-4000D02*\nG03*\nX20000Y-4000D02*\nX30000Y15000D02*\n"},
  };
  for (const Case& c : cases) {
    LayerFile layer = layer_of(c.body);
    leave_out_objects(layer, find_stray_objects(layer, room()).left_out);
    EXPECT_EQ(body_of(layer), c.kept) << c.what;
  }
}

}  // namespace
}  // namespace kestrow
