// End-to-end runs on board sets that would damage the neighbouring copies: board layers that draw off the
// board, a program stop inside a body, and more than one file that reads as the board's outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

const std::string kProfileHeader = "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n";
const std::string kCopperHeader =
    "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\n%ADD11C,2.000000*%\n";
// A 50 x 30 mm outline.
const std::string kOutline = "X0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\n";

// The 2 x 2 copies of a 50 x 30 mm board 2 mm apart, without rails.
const std::vector<std::pair<int64_t, int64_t>> kTwoByTwo = {{0, 0}, {52000000, 0}, {0, 32000000}, {52000000, 32000000}};

void add_board(const ScratchDir& dir) {
  dir.copy_fixture("board50x30/board.gm1", "board.gm1");
  dir.copy_fixture("board50x30/board-NPTH.drl", "board-NPTH.drl");
}

// Expects the panel file to draw `board` at every offset and nothing else.
void expect_copies(const std::string& board, const std::string& panel,
                   const std::vector<std::pair<int64_t, int64_t>>& offsets) {
  const std::vector<PlotObject> expected = repeated(plot_gerber(board), offsets);
  const std::vector<PlotObject> got = sorted(plot_gerber(panel));
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i], expected[i]) << "got " << describe(got[i]) << ", expected " << describe(expected[i]);
  }
}

// A legal notice in copper below the board: two strokes, a filled block and a 2 mm pad whose circle stays
// off the board. Every copy keeps the track and the pads on the board, and the modal flash after the notice
// still flashes where it did. A pad 1.9 mm below the board reaches the copies below with its circle but also
// the board's own room: it stays, and is said.
TEST(KeepToBoard, CopperTextBelowTheBoardIsLeftOutOfEveryCopy) {
  ScratchDir dir;
  add_board(dir);
  const std::string on_board_start = "D10*\nX5000000Y5000000D02*\nX45000000Y5000000D01*\n";
  const std::string notice =
      "X10000000Y-8000000D02*\nX12000000Y-4000000D01*\nX14000000Y-8000000D01*\n"
      "G36*\nX30000000Y-10000000D02*\nX40000000Y-10000000D01*\nX40000000Y-5000000D01*\nX30000000Y-10000000D01*\n"
      "G37*\nD11*\nX20000000Y-6000000D03*\n";
  // A modal flash that takes its X from the notice's last flash, and the pad just below the board.
  const std::string on_board_end = "Y15000000*\nX25000000Y-1900000D03*\n";
  dir.write("notice.gtl", kCopperHeader + on_board_start + notice + on_board_end + "M02*\n");
  RunResult r = dir.run({"-grid", "2:2", "-rails", "0", "board.gm1", "notice.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "WARNING: 4 object(s) of file 'notice.gtl' lie off the board, beyond its bottom edge (from 9.88, -10.00 "
            "to 40.00, -3.88 mm): left out of every copy.\n"
            "WARNING: 1 object(s) of file 'notice.gtl' reach past the board's bottom edge into a neighbouring copy "
            "or the rails (from 24.00, -2.90 to 26.00, -0.90 mm): copied as they are.\n");
  // The board as it should have been drawn.
  const std::string kept =
      kCopperHeader + on_board_start + "D11*\nX20000000Y15000000D03*\nX25000000Y-1900000D03*\nM02*\n";
  expect_copies(kept, dir.read("panel_notice.gtl"), kTwoByTwo);
}

// A layer with nothing on the board is drawn for another origin: leaving all of it out would make a panel
// without that layer, so the run ends.
TEST(KeepToBoard, ALayerWhollyOffTheBoardEndsTheRun) {
  ScratchDir dir;
  add_board(dir);
  dir.write("shifted.gtl", kCopperHeader + "D10*\nX105000000Y5000000D02*\nX145000000Y5000000D01*\nM02*\n");
  const std::vector<std::string> before = dir.files();
  RunResult r = dir.run({"-grid", "2:2", "board.gm1", "shifted.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Every object of file 'shifted.gtl' lies off the board (from 104.88, 4.88 to 145.12, 5.12 mm): "
            "the layer does not line up with the board's outline.\nProcessing aborted\n");
  EXPECT_EQ(dir.files(), before);
}

// "X0Y0D02*M00*" inside a body: a reader that honours the stop would read one copy of the panel.
TEST(KeepToBoard, AProgramStopInsideABodyIsNotCopied) {
  ScratchDir dir;
  add_board(dir);
  const std::string body =
      "D10*\nX5000000Y5000000D02*\nX45000000Y5000000D01*\nX0Y0D02*\nM00*\n"
      "X5000000Y25000000D02*\nM01*\nX45000000Y25000000D01*\nM02*\n";
  dir.write("stop.gtl", kCopperHeader + body);
  RunResult r = dir.run({"-grid", "2:2", "-rails", "0", "board.gm1", "stop.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string panel = dir.read("panel_stop.gtl");
  EXPECT_EQ(panel.find("M00"), std::string::npos);
  EXPECT_EQ(panel.find("M01"), std::string::npos);
  EXPECT_EQ(panel.find("M02"), panel.size() - 6);  // the last statement only
  expect_copies(kCopperHeader + body, panel, kTwoByTwo);
}

// The files that read as the board's outline (by their name or attribute): the one that is, or the reason
// the run ends.
TEST(KeepToBoard, OneOutlineAmongSeveralCandidates) {
  const std::string frame =
      "X-10000000Y-10000000D02*\nX60000000Y-10000000D01*\nX60000000Y40000000D01*\n"
      "X-10000000Y40000000D01*\nX-10000000Y-10000000D01*\n";
  // Title text and a dimension line: strokes that close nothing.
  const std::string title =
      "X0Y-5000000D02*\nX50000000Y-5000000D01*\nX2000000Y-8000000D02*\nX3000000Y-6000000D01*\n"
      "X4000000Y-8000000D01*\n";
  struct Case {
    const char* what;
    std::string second;  // board.gm2, beside the outline board.gm1
    std::vector<std::string> options;
    std::string notice;  // copper drawn off the board, in a layer of its own
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {"a fabrication drawing: the outline again in a frame with a title",
       kOutline + frame + title,
       {},
       "",
       0,
       "WARNING: File 'board.gm2' reads as the board's outline too, but it is a drawing, not only a closed "
       "outline: it is left out of the panel, whose profile is 'board.gm1'.\n"},
      {"the same drawing, its frame holding copper drawn off the board as well",
       kOutline + frame + title,
       {},
       "X5000000Y10000000D02*\nX45000000Y10000000D01*\nX5000000Y-6000000D02*\nX45000000Y-6000000D01*\n",
       0,
       "WARNING: File 'board.gm2' reads as the board's outline too, but it is a drawing, not only a closed "
       "outline: it is left out of the panel, whose profile is 'board.gm1'.\n"
       "WARNING: 1 object(s) of file 'notice.gtl' lie off the board, beyond its bottom edge (from 4.88, -6.12 to "
       "45.12, -5.88 mm): left out of every copy.\n"},
      {"an outline that is not around the copper",
       "X100000000Y0D02*\nX110000000Y0D01*\nX110000000Y10000000D01*\n"
       "X100000000Y10000000D01*\nX100000000Y0D01*\n",
       {},
       "",
       0,
       "WARNING: File 'board.gm2' reads as the board's outline too, but its outline does not enclose the board's "
       "copper: it is left out of the panel, whose profile is 'board.gm1'.\n"},
      {"a bare frame around the board: two outlines",
       frame,
       {},
       "",
       1,
       "ERROR: Two files read as the board's outline: 'board.gm1' and 'board.gm2'; name the one that is with "
       "-layer <file>=profile.\nProcessing aborted\n"},
      {"a cut-out inside the board belongs to its profile",
       "X20000000Y10000000D02*\nX30000000Y10000000D01*\nX30000000Y12000000D01*\nX20000000Y12000000D01*\n"
       "X20000000Y10000000D01*\n",
       {},
       "",
       1,
       "ERROR: Two files read as the board's outline: 'board.gm1' and 'board.gm2'; name the one that is with "
       "-layer <file>=profile.\nProcessing aborted\n"},
      {"the frame named by hand",
       frame,
       {"-layer", "board.gm1=profile"},
       "",
       0,
       "WARNING: File 'board.gm2' reads as the board's outline too, but -layer names the other as the profile: "
       "it is left out of the panel, whose profile is 'board.gm1'.\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    add_board(dir);
    dir.copy_fixture("board50x30/board.gtl", "board.gtl");
    dir.write("board.gm2", kProfileHeader + c.second + "M02*\n");
    std::vector<std::string> args = {"-grid", "2:2", "-rails", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const char* file : {"board.gm1", "board.gm2", "board.gtl", "board-NPTH.drl"}) args.push_back(file);
    if (!c.notice.empty()) {
      const std::string copper = "%TF.FileFunction,Copper,L2,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\nD10*\n";
      dir.write("notice.gtl", copper + c.notice + "M02*\n");
      args.push_back("notice.gtl");
    }
    const std::vector<std::string> before = dir.files();
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    if (c.exit_code != 0) {
      EXPECT_EQ(dir.files(), before) << c.what;
      continue;
    }
    // One profile, one frame: the drawing is not written, and the panel's outline is the board's alone.
    EXPECT_FALSE(dir.exists("panel_board.gm2")) << c.what;
    expect_copies(dir.read("board.gtl"), dir.read("panel_board.gtl"), kTwoByTwo);
    EXPECT_EQ(dir.read("panel_board.gm1").find("X-10000000"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace kestrow_e2e
