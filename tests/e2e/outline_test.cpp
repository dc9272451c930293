// End-to-end runs on outlines that real CAD tools write: notches under the default tab, edges a hair off the
// axis, round boards, titles on the outline layer, and boards that nothing would hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

const std::string kProfileHeader = "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The runs drawn along the horizontal line at `y` (file units), joined.
std::vector<std::pair<int64_t, int64_t>> runs_at_y(const std::string& gerber, int64_t y) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  for (const PlotObject& o : plot_gerber(gerber)) {
    if (o.kind == 'D' && o.y1 == y && o.y2 == y && o.x1 != o.x2)
      runs.emplace_back(std::min(o.x1, o.x2), std::max(o.x1, o.x2));
  }
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<int64_t, int64_t>> joined;
  for (auto r : runs) {
    if (!joined.empty() && r.first <= joined.back().second) {
      joined.back().second = std::max(joined.back().second, r.second);
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

void add_layers(const ScratchDir& dir) {
  dir.copy_fixture("board50x30/board.gtl", "board.gtl");
  dir.copy_fixture("board50x30/board-NPTH.drl", "board-NPTH.drl");
}

TEST(Outline, ADefaultTabOnANotchMovesToTheNearestStraightStretch) {
  ScratchDir dir;
  add_layers(dir);
  // 50 x 30 mm with a 2 mm wide notch in the top edge right where the default tab would go (25 mm).
  dir.write("notched.gm1", kProfileHeader +
                               "X0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX26000000Y30000000D01*\n"
                               "X26000000Y27000000D01*\nX24000000Y27000000D01*\nX24000000Y30000000D01*\n"
                               "X0Y30000000D01*\nX0Y0D01*\nM02*\n");
  RunResult r = dir.run({"-grid", "1:2", "-rails", "0", "notched.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out,
                       "Default horizontal tab position at 25.00 mm.\n"
                       "Default horizontal tab moved to 22.00 mm, the nearest straight stretch of the edge "
                       "that takes it.\n"))
      << r.out;
  EXPECT_EQ(r.err, "");
  // The lower board's top edge has its gap 20..24 mm; the upper board's bottom edge (at 32 mm) the same.
  const std::string panel = dir.read("panel_notched.gm1");
  using Runs = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(runs_at_y(panel, 30000000), (Runs{{0, 20000000}, {26000000, 50000000}}));
  EXPECT_EQ(runs_at_y(panel, 32000000), (Runs{{0, 20000000}, {24000000, 50000000}}));
  // The copper copies are untouched by all this.
  const std::vector<PlotObject> board = plot_gerber(dir.read("board.gtl"));
  EXPECT_EQ(sorted(plot_gerber(dir.read("panel_board.gtl"))), repeated(board, {{0, 0}, {0, 32000000}}));
}

TEST(Outline, AnEdgeAHairOffTheAxisTakesItsTab) {
  ScratchDir dir;
  add_layers(dir);
  // The top edge climbs 0.8 um over its 50 mm: within the coordinate tolerance of 1 um.
  dir.write("hair.gm1",
            kProfileHeader + "X0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000800D01*\nX0Y0D01*\nM02*\n");
  RunResult r = dir.run({"-grid", "1:2", "-rails", "0", "hair.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string panel = dir.read("panel_hair.gm1");
  using Runs = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(runs_at_y(panel, 30000000), (Runs{{0, 23000000}, {27000000, 50000000}}));
}

// A round board (one full-circle arc, 30 mm across) has no straight stretch for a tab: its default tabs are
// cut into the circle. Every copy keeps the circle but for the four gaps, every piece end is met by a
// bridge side or the next piece (the outline is closed), and the copper is copied whole at every offset.
TEST(Outline, ARoundBoardIsHeldByTabsCutIntoItsCircle) {
  ScratchDir dir;
  add_layers(dir);
  const std::string round =
      kProfileHeader + "X30000000Y15000000D02*\nG75*\nG03X30000000Y15000000I-15000000J0D01*\nM02*\n";
  dir.write("round.gm1", round);
  RunResult r = dir.run({"-grid", "2:2", "round.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 30.00 x 30.00 mm.\n")) << r.out;
  // The copper line drawn for a 50 mm board runs on into the next column: said, and copied all the same.
  EXPECT_EQ(r.err,
            "WARNING: 1 object(s) of file 'board.gtl' reach past the board's right edge into a neighbouring copy "
            "or the rails (from 4.88, 4.88 to 45.12, 5.12 mm): copied as they are.\n");

  const int64_t pitch = 32000000;  // 30 mm board, 2 mm spacing
  const std::vector<std::pair<int64_t, int64_t>> offsets = {{0, 0}, {pitch, 0}, {0, pitch}, {pitch, pitch}};
  const std::vector<PlotObject> copper = plot_gerber(dir.read("panel_board.gtl"));
  for (const PlotObject& o : plot_gerber(dir.read("board.gtl"))) {
    for (auto [dx, dy] : offsets) {
      EXPECT_NE(std::find(copper.begin(), copper.end(), o.shifted(dx, dy)), copper.end()) << describe(o);
    }
  }

  const std::vector<PlotObject> outline = plot_gerber(dir.read("panel_round.gm1"));
  const double kPi = 3.141592653589793;
  const double gaps = 4 * 2 * std::asin(2.0 / 15.0);  // 4 mm gaps through the middle of each side
  for (auto [dx, dy] : offsets) {
    const int64_t cx = 15000000 + dx, cy = 15000000 + dy;
    double sweep = 0;
    for (const PlotObject& o : outline) {
      if (o.kind != 'A' || o.x1 + o.i != cx || o.y1 + o.j != cy) continue;
      EXPECT_EQ(o.quadrant, 75);
      for (auto [x, y] : {std::pair{o.x1, o.y1}, std::pair{o.x2, o.y2}}) {
        EXPECT_NEAR(std::hypot(double(x - cx), double(y - cy)), 15000000.0, 1.0);
        const auto meets = std::count_if(outline.begin(), outline.end(), [&](const PlotObject& p) {
          return (p.x1 == x && p.y1 == y) || (p.x2 == x && p.y2 == y);
        });
        EXPECT_GE(meets, 2) << "outline open at " << x << "," << y;
      }
      double a = std::atan2(double(o.y2 - cy), double(o.x2 - cx)) - std::atan2(double(o.y1 - cy), double(o.x1 - cx));
      sweep += a <= 0 ? a + 2 * kPi : a;
    }
    EXPECT_NEAR(sweep, 2 * kPi - gaps, 1e-6) << "copy at " << dx << "," << dy;
  }
}

// A title drawn on the outline layer off the board would be routed into the neighbouring copies: it is no part
// of the board's size and goes from every copy like any other layer's off-board text.
TEST(Outline, ATitleOnTheOutlineLayerIsLeftOutOfEveryCopy) {
  ScratchDir dir;
  add_layers(dir);
  const std::string title =
      "X0Y33000000D02*\nX0Y40000000D01*\nX4000000Y40000000D01*\n"  // an "L" above the board
      "X10000000Y33000000D02*\nX14000000Y40000000D01*\n";          // and a slash
  const std::string board = "X0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\n";
  dir.write("titled.gm1", kProfileHeader + board + title + "M02*\n");
  RunResult r = dir.run({"-grid", "2:2", "-rails", "0", "titled.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.00 x 30.00 mm.\n")) << r.out;
  EXPECT_EQ(r.err,
            "WARNING: 2 open stroke(s) outside the closed board outline, left out of the board size, file "
            "'titled.gm1'.\n"
            "WARNING: 3 object(s) of file 'titled.gm1' lie off the board, beyond its top edge (from -0.05, 32.95 "
            "to 14.05, 40.05 mm): left out of every copy.\n");
  // The panel is the one the same board without its title gives: no stroke of the title in any copy.
  const std::string titled = dir.read("panel_titled.gm1");
  ScratchDir plain_dir;
  add_layers(plain_dir);
  plain_dir.write("titled.gm1", kProfileHeader + board + "M02*\n");
  RunResult p = plain_dir.run({"-grid", "2:2", "-rails", "0", "titled.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(plot_gerber(titled), plot_gerber(plain_dir.read("panel_titled.gm1")));
}

}  // namespace
}  // namespace kestrow_e2e
