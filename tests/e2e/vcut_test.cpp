// End-to-end runs of V-cut panels of the bundled example board (40 x 30 mm, corners rounded with 2 mm).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMM = 1000000;  // the example board's files: millimetres with six decimals

void add_example_board(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / "examples/board")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    dir.write(entry.path().filename().string(), bytes.str());
  }
}

// The layer table of a run on the example board's job file.
const char* const kExampleTable =
    "file            kind              side    function            decided by\n"
    "board.gbrjob    job file          -       -                   content\n"
    "board.gtl       copper            top     Copper,L1,Top       attribute\n"
    "board.gbl       copper            bottom  Copper,L2,Bot       attribute\n"
    "board.gtp       paste             top     Paste,Top           attribute\n"
    "board.gto       legend            top     Legend,Top          attribute\n"
    "board.gts       soldermask        top     Soldermask,Top      attribute\n"
    "board.gbs       soldermask        bottom  Soldermask,Bot      attribute\n"
    "board.gm1       profile           -       Profile,NP          attribute\n"
    "board-PTH.drl   plated drill      -       Plated,1,2,PTH      attribute\n"
    "board-NPTH.drl  non-plated drill  -       NonPlated,1,2,NPTH  attribute\n";

using Segment = std::tuple<int64_t, int64_t, int64_t, int64_t>;

// The straight draws of a Gerber file, each from its lower or left end.
std::set<Segment> straight_draws(const std::string& text) {
  std::set<Segment> draws;
  for (const PlotObject& o : plot_gerber(text)) {
    if (o.kind != 'D') continue;
    draws.insert(
        std::make_tuple(std::min(o.x1, o.x2), std::min(o.y1, o.y2), std::max(o.x1, o.x2), std::max(o.y1, o.y2)));
  }
  return draws;
}

// The D-code of the circle aperture of this diameter text ("0.250000") in a Gerber file's header.
int circle_aperture(const std::string& text, const std::string& diameter) {
  for (const std::string& line : crlf_lines(text)) {
    if (line.starts_with("%ADD") && line.ends_with("C," + diameter + "*%")) return std::stoi(line.substr(4));
  }
  return 0;
}

// 3 x 2 boards cut along both axes, with the default 5 mm rails: the boards abut and the rails adjoin
// them, so the panel is 3 x 40 + 2 x 5 by 2 x 30 + 2 x 5 mm, and nothing holds it but the scoring.
TEST(Vcut, BothAxesOfAThreeByTwoPanel) {
  ScratchDir dir;
  add_example_board(dir);
  RunResult r = dir.run({"-grid", "3:2", "-vcut", "xy", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kExampleTable) +
                       "Detected PCB size (envelope): 40.00 x 30.00 mm.\n"
                       "Panel size: 130.00 x 70.00 mm.\n");
  EXPECT_EQ(r.err,
            "WARNING: The board outline is not a rectangle on the V-cut lines: its left and right edges are "
            "straight for 26.00 and 26.00 of 30.00 mm; its corners will be routed.\n"
            "WARNING: The board outline is not a rectangle on the V-cut lines: its bottom and top edges are "
            "straight for 36.00 and 36.00 of 40.00 mm; its corners will be routed.\n");

  // The cut lines: at every board and rail boundary, from outer edge to outer edge of the panel.
  const std::set<Segment> cuts = {{0, -5 * kMM, 0, 65 * kMM},
                                  {40 * kMM, -5 * kMM, 40 * kMM, 65 * kMM},
                                  {80 * kMM, -5 * kMM, 80 * kMM, 65 * kMM},
                                  {120 * kMM, -5 * kMM, 120 * kMM, 65 * kMM},
                                  {-5 * kMM, 0, 125 * kMM, 0},
                                  {-5 * kMM, 30 * kMM, 125 * kMM, 30 * kMM},
                                  {-5 * kMM, 60 * kMM, 125 * kMM, 60 * kMM}};
  const std::string vcut = dir.read("panel_board-Vcut.gbr");
  auto vcut_lines = crlf_lines(vcut);
  ASSERT_GT(vcut_lines.size(), 2u);
  EXPECT_EQ(vcut_lines[1], "%TF.FileFunction,Vcut*%");
  EXPECT_EQ(vcut_lines.back(), "M02*");
  EXPECT_EQ(straight_draws(vcut), cuts);

  // The profile: the panel's outer outline, the cut lines, and of the boards only their rounded corners:
  // every straight board edge lies on a cut line and is not routed.
  const std::string profile = dir.read("panel_board.gm1");
  std::set<Segment> expected = cuts;
  for (Segment outer :
       {Segment{-5 * kMM, -5 * kMM, -5 * kMM, 65 * kMM}, Segment{-5 * kMM, 65 * kMM, 125 * kMM, 65 * kMM},
        Segment{125 * kMM, -5 * kMM, 125 * kMM, 65 * kMM}, Segment{-5 * kMM, -5 * kMM, 125 * kMM, -5 * kMM}}) {
    expected.insert(outer);
  }
  EXPECT_EQ(straight_draws(profile), expected);
  auto objects = plot_gerber(profile);
  EXPECT_EQ(std::count_if(objects.begin(), objects.end(), [](const PlotObject& o) { return o.kind == 'A'; }), 24);

  // No tab, so no mouse-bite: the board's three holes six times and the four tooling holes.
  EXPECT_EQ(read_drill_holes(dir.read("panel_board-NPTH.drl")).size(), 6u * 3 + 4);

  // "V-CUT" beside both ends of every line, inside the rails.
  const std::string legend = dir.read("panel_board.gto");
  const int note = circle_aperture(legend, "0.2500");
  ASSERT_GT(note, 0);
  std::vector<PlotObject> strokes;
  for (const PlotObject& o : plot_gerber(legend)) {
    if (o.aperture == note) strokes.push_back(o);
  }
  auto near = [&](bool vertical, int64_t at, bool low_end) {
    return std::any_of(strokes.begin(), strokes.end(), [&](const PlotObject& o) {
      const int64_t along = vertical ? o.x2 : o.y2, across = vertical ? o.y2 : o.x2;
      const bool in_rail = low_end ? across > -5 * kMM && across < 0 : across > (vertical ? 60 : 120) * kMM;
      return in_rail && along > at - 10 * kMM && along < at + 10 * kMM;
    });
  };
  for (int64_t x : {0, 40, 80, 120}) {
    EXPECT_TRUE(near(true, x * kMM, true)) << "bottom end of x = " << x;
    EXPECT_TRUE(near(true, x * kMM, false)) << "top end of x = " << x;
  }
  for (int64_t y : {0, 30, 60}) {
    EXPECT_TRUE(near(false, y * kMM, true)) << "left end of y = " << y;
    EXPECT_TRUE(near(false, y * kMM, false)) << "right end of y = " << y;
  }
  for (const PlotObject& o : strokes) {
    const bool in_rails = o.y2 < 0 || o.y2 > 60 * kMM || o.x2 < 0 || o.x2 > 120 * kMM;
    EXPECT_TRUE(in_rails) << describe(o);
  }

  // The panel job file lists the V-cut file.
  const std::string job = dir.read("panel_board.gbrjob");
  EXPECT_NE(job.find("\"Path\": \"panel_board-Vcut.gbr\""), std::string::npos) << job;
  EXPECT_NE(job.find("\"FileFunction\": \"Vcut\""), std::string::npos);
}

// Columns cut, rows routed: tabs and mouse-bites only across the row gaps, none on a cut edge; a vertical tab
// asked for is left out.
TEST(Vcut, ColumnsCutRowsRouted) {
  ScratchDir dir;
  add_example_board(dir);
  RunResult r = dir.run({"-grid", "3:2", "-vcut", "x", "-tab", "y:10", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kExampleTable) +
                       "Detected PCB size (envelope): 40.00 x 30.00 mm.\n"
                       "Default horizontal tab position at 20.00 mm.\n"
                       "Panel size: 130.00 x 76.00 mm.\n");
  EXPECT_NE(r.err.find("WARNING: Vertical tabs are left out: the columns are V-cut apart.\n"), std::string::npos);

  // Mouse-bites: rows of five at x = 20 mm of every board, a quarter drill inside the bottom and top edges.
  const std::set<double> bite_rows = {0.125, 29.875, 32.125, 61.875};
  size_t bites = 0;
  for (const DrillHole& h : read_drill_holes(dir.read("panel_board-NPTH.drl"))) {
    if (!bite_rows.count(std::round(h.y * 1000) / 1000)) continue;
    ++bites;
    const double in_board = std::fmod(h.x, 40.0);
    EXPECT_TRUE(in_board >= 18.5 && in_board <= 21.5) << "a bite at " << h.x << "," << h.y;
  }
  EXPECT_EQ(bites, 6u * 2 * 5);

  // The vertical cut lines cross the routed gap and the bottom and top rails.
  const std::set<Segment> cuts = {{0, -7 * kMM, 0, 69 * kMM},
                                  {40 * kMM, -7 * kMM, 40 * kMM, 69 * kMM},
                                  {80 * kMM, -7 * kMM, 80 * kMM, 69 * kMM},
                                  {120 * kMM, -7 * kMM, 120 * kMM, 69 * kMM}};
  EXPECT_EQ(straight_draws(dir.read("panel_board-Vcut.gbr")), cuts);
  for (const Segment& s : straight_draws(dir.read("panel_board.gm1"))) {
    const auto [x1, y1, x2, y2] = s;
    if (x1 != x2 || x1 % (40 * kMM) != 0) continue;
    EXPECT_TRUE(cuts.count(s)) << "routed along the cut line x = " << x1 << " from " << y1 << " to " << y2;
  }
}

// A panel too small for the board houses, and copper too near a cut line, are told with the numbers.
TEST(Vcut, SmallPanelAndCopperNearTheCut) {
  ScratchDir dir;
  add_example_board(dir);
  // A pad 0.3 mm from the board's right edge.
  std::string copper = dir.read("board.gtl");
  copper.insert(copper.rfind("M02*"), "D10*\r\nX39700000Y15000000D03*\r\n");
  dir.write("board.gtl", copper);
  RunResult r = dir.run(
      {"-grid", "2:1", "-vcut", "x", "-rails", "0", "board.gm1", "board.gtl", "board-PTH.drl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: The panel of 80.00 x 30.00 mm is under 70 x 70 mm: board houses do not V-cut "
                       "it.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("WARNING: Copper of file 'board.gtl' comes within "), std::string::npos) << r.err;
  // One line between the two boards, no frame around them.
  const std::set<Segment> cuts = {{40 * kMM, 0, 40 * kMM, 30 * kMM}};
  EXPECT_EQ(straight_draws(dir.read("panel_board-Vcut.gbr")), cuts);
}

}  // namespace
}  // namespace kestrow_e2e
