// End-to-end runs on boards whose edges are not the straight, axis-parallel ones of a rectangle: slanted and
// nearly level edges, a plug and a notch, an outline drawn in strokes whose ends miss each other, and copper
// up to the edge where the default tab would go. Each panel is read back copy by copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

const std::string kProfileHeader = "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n";
const std::string kCopperHeader =
    "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,1.500000*%\nD11*\n";
constexpr int64_t kMm = 1000000;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A closed outline through the corners (mm), drawn corner to corner.
std::string polygon(const std::vector<std::pair<double, double>>& corners) {
  std::string body = kProfileHeader;
  auto point = [](std::pair<double, double> p) {
    return "X" + std::to_string(std::llround(p.first * kMm)) + "Y" + std::to_string(std::llround(p.second * kMm));
  };
  body += point(corners.front()) + "D02*\n";
  for (size_t k = 1; k <= corners.size(); ++k) body += point(corners[k % corners.size()]) + "D01*\n";
  return body + "M02*\n";
}

// The ends of the outline's draws and arcs that meet no other: where the router would leave the board
// hanging or cut into nothing.
std::vector<std::pair<int64_t, int64_t>> loose_ends(const std::vector<PlotObject>& objects) {
  std::map<std::pair<int64_t, int64_t>, int> ends;
  for (const PlotObject& o : objects) {
    if (o.kind == 'F' || o.region) continue;
    ++ends[{o.x1, o.y1}];
    ++ends[{o.x2, o.y2}];
  }
  std::vector<std::pair<int64_t, int64_t>> loose;
  for (const auto& [at, count] : ends) {
    if (count == 1) loose.push_back(at);
  }
  return loose;
}

// The fillets of the bridges: arcs of the mill radius (1 mm); four to a bridge.
size_t fillets(const std::vector<PlotObject>& objects) {
  return static_cast<size_t>(std::count_if(objects.begin(), objects.end(), [](const PlotObject& o) {
    return o.kind == 'A' && std::llabs(o.i) + std::llabs(o.j) == kMm;
  }));
}

struct Panel {
  RunResult run;
  std::vector<PlotObject> outline;
  std::vector<DrillHole> holes;
};

// A 2 x 2 panel without rails of the board drawn by `profile`, with one copper pad at `pad` (mm): every
// board hangs on its neighbours by its tabs only.
Panel two_by_two(ScratchDir& dir, const std::string& profile, std::pair<double, double> pad,
                 std::vector<std::string> extra = {}) {
  dir.write("board.gm1", profile);
  dir.write("board.gtl", kCopperHeader + "X" + std::to_string(std::llround(pad.first * kMm)) + "Y" +
                             std::to_string(std::llround(pad.second * kMm)) + "D03*\nM02*\n");
  std::vector<std::string> args = {"-grid", "2:2", "-rails", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"board.gm1", "board.gtl"});
  Panel panel;
  panel.run = dir.run(args);
  panel.outline = plot_gerber(dir.read("panel_board.gm1"));
  panel.holes = read_drill_holes(dir.read("panel_board-panel-NPTH.drl"));
  return panel;
}

// Every copy of the pad is in the panel, one pitch apart.
void expect_copper_copied(const ScratchDir& dir, int64_t pitch_x, int64_t pitch_y) {
  const std::vector<PlotObject> board = plot_gerber(dir.read("board.gtl"));
  EXPECT_EQ(sorted(plot_gerber(dir.read("panel_board.gtl"))),
            repeated(board, {{0, 0}, {pitch_x, 0}, {0, pitch_y}, {pitch_x, pitch_y}}));
}

using Ends = std::vector<std::pair<int64_t, int64_t>>;

// Boards with slanted or nearly level edges take their tabs where the edges are: the gap's two lines cut the
// edge wherever it runs, the bridges start there, and the bites follow the edge. Every copy's outline stays
// closed: each piece ends where a bridge or the next piece begins.
TEST(BoardEdges, SlantedAndNearlyLevelEdgesTakeTabs) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> corners;
    double width, height;
  };
  const Case cases[] = {
      {"top edge rising 0.02 mm over 100 mm", {{0, 0}, {100, 0}, {100, 30.02}, {0, 30}}, 100, 30.02},
      {"corners cut off at 45 degrees", {{0, 0}, {40, 0}, {50, 10}, {50, 30}, {10, 30}, {0, 20}}, 50, 30},
      {"a trapezoid: slanted sides", {{0, 0}, {50, 0}, {45, 30}, {5, 30}}, 50, 30},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const Panel panel = two_by_two(dir, polygon(c.corners), {c.width / 2, c.height / 2 + 3});
    ASSERT_EQ(panel.run.exit_code, 0) << c.name << "\n" << panel.run.err;
    EXPECT_EQ(panel.run.err, "") << c.name;
    EXPECT_FALSE(contains(panel.run.out, "moved")) << c.name << "\n" << panel.run.out;
    EXPECT_EQ(loose_ends(panel.outline), Ends{}) << c.name;
    EXPECT_EQ(fillets(panel.outline), 16u) << c.name;  // two bridges on each axis
    // Five bites a row, one row on each side of each of the four bridges.
    EXPECT_EQ(panel.holes.size(), 40u) << c.name;
    const int64_t pitch_x = std::llround((c.width + 2) * kMm), pitch_y = std::llround((c.height + 2) * kMm);
    expect_copper_copied(dir, pitch_x, pitch_y);
  }
}

// On the rising edge the bites stand a quarter drill inside the edge where it is, not where a level edge
// would be: the row climbs with it.
TEST(BoardEdges, BitesFollowASlantedEdge) {
  ScratchDir dir;
  const Panel panel = two_by_two(dir, polygon({{0, 0}, {40, 0}, {50, 10}, {50, 30}, {10, 30}, {0, 20}}), {25, 15});
  ASSERT_EQ(panel.run.exit_code, 0) << panel.run.err;
  // The right-hand tab of the lower-left board (vertical tab at 15 mm): its gap from 13 to 17 mm crosses the
  // 45 degree edge x = 40 + y below 10 mm and the right side x = 50 above it; the bites of the lower-left
  // copy lie inside the board, between 0.1 and 0.2 mm from the edge.
  size_t near_edge = 0;
  for (const DrillHole& h : panel.holes) {
    if (h.x > 45 && h.x < 51 && h.y > 12 && h.y < 18) {
      ++near_edge;
      const double edge = h.y < 10 ? 40 + h.y : 50.0;
      EXPECT_GT(edge - h.x, 0.0) << h.x << "," << h.y;
      EXPECT_LT(edge - h.x, 0.2) << h.x << "," << h.y;
    }
  }
  EXPECT_EQ(near_edge, 5u);
}

// A USB stick: a narrow plug at the right, a round notch in the left end. No straight stretch of the ends
// takes a vertical tab, yet its gap crosses the notch's arc on one side and the plug's end on the other.
TEST(BoardEdges, AUsbStickIsHeldAtItsPlugAndItsNotch) {
  ScratchDir dir;
  const std::string stick = kProfileHeader +
                            "X0Y0D02*\nX40000000Y0D01*\nX40000000Y3000000D01*\nX52000000Y3000000D01*\n"
                            "X52000000Y15000000D01*\nX40000000Y15000000D01*\nX40000000Y18000000D01*\n"
                            "X0Y18000000D01*\nX0Y12000000D01*\nG75*\nG02X0Y6000000I0J-3000000D01*\nG01*\n"
                            "X0Y0D01*\nM02*\n";
  const Panel panel = two_by_two(dir, stick, {20, 9});
  ASSERT_EQ(panel.run.exit_code, 0) << panel.run.err;
  EXPECT_EQ(panel.run.err, "");
  EXPECT_TRUE(contains(panel.run.out, "Default vertical tab position at 9.00 mm.\n")) << panel.run.out;
  EXPECT_FALSE(contains(panel.run.out, "moved")) << panel.run.out;
  EXPECT_EQ(loose_ends(panel.outline), Ends{});
  EXPECT_EQ(fillets(panel.outline), 16u);
  expect_copper_copied(dir, 54 * kMm, 20 * kMm);
  // The right copy's notch arc is cut in two around the gap (7 to 11 mm up): its pieces end on the circle.
  size_t notch_pieces = 0;
  for (const PlotObject& o : panel.outline) {
    if (o.kind != 'A' || o.x1 + o.i != 54 * kMm || o.y1 + o.j != 9 * kMm) continue;
    ++notch_pieces;
    EXPECT_NEAR(std::hypot(double(o.x2 - 54 * kMm), double(o.y2 - 9 * kMm)), 3.0 * kMm, 2.0);
  }
  EXPECT_EQ(notch_pieces, 2u);  // the lower copy of the right column: the arc on either side of the gap
}

// An outline drawn as 0.5 mm strokes, each begun 0.2 um beside where the last one ended and ending off the
// micrometre grid: snapping alone breaks it into open strokes. Ends that near are joined within a quarter of
// the outline's line width, and the run says so.
TEST(BoardEdges, AnOutlineOfStrokesThatNearlyMeetIsJoined) {
  const int64_t w = 38 * kMm, h = 20 * kMm, step = kMm / 2;
  std::vector<std::pair<int64_t, int64_t>> points;
  for (int64_t x = 0; x < w; x += step) points.emplace_back(x, 0);
  for (int64_t y = 0; y < h; y += step) points.emplace_back(w, y);
  for (int64_t x = w; x > 0; x -= step) points.emplace_back(x, h);
  for (int64_t y = h; y > 0; y -= step) points.emplace_back(0, y);
  points.emplace_back(0, 0);
  auto off_grid = [&](std::pair<int64_t, int64_t> p) {
    return std::pair{p.first > 0 && p.first < w ? p.first + 400 : p.first,
                     p.second > 0 && p.second < h ? p.second + 400 : p.second};
  };
  std::string profile = kProfileHeader;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const auto a = off_grid(points[k]), b = off_grid(points[k + 1]);
    profile += "X" + std::to_string(a.first + 200) + "Y" + std::to_string(a.second + 200) + "D02*\nX" +
               std::to_string(b.first) + "Y" + std::to_string(b.second) + "D01*\n";
  }
  profile += "M02*\n";
  ScratchDir dir;
  const Panel panel = two_by_two(dir, profile, {19, 10});
  ASSERT_EQ(panel.run.exit_code, 0) << panel.run.err;
  EXPECT_TRUE(contains(panel.run.out,
                       "Outline ends within 0.0250 mm of each other joined (a quarter of the outline's line width), "
                       "file 'board.gm1'.\n"))
      << panel.run.out;
  EXPECT_TRUE(contains(panel.run.out, "Detected PCB size (envelope): 38.00 x 20.00 mm.\n")) << panel.run.out;
  EXPECT_EQ(loose_ends(panel.outline), Ends{});
  EXPECT_EQ(fillets(panel.outline), 16u);
  expect_copper_copied(dir, 40 * kMm, 22 * kMm);
}

// A round board of 30 mm drawn as 20000 strokes of under 5 um: the joins thin it to a point every few
// strokes and the clean-up leaves runs a micrometre apart. It takes its tabs where a circle drawn as one arc
// takes them, in the middle of each side, and every copy's outline stays closed.
TEST(BoardEdges, ACircleOfTinyStrokesTakesTheTabsOfACircle) {
  const int strokes = 20000;
  auto point = [&](int k) {
    const double angle = 2 * std::acos(-1.0) * k / strokes;
    return "X" + std::to_string(std::llround((15 + 15 * std::cos(angle)) * kMm)) + "Y" +
           std::to_string(std::llround((15 + 15 * std::sin(angle)) * kMm));
  };
  std::string strokes_profile = kProfileHeader + point(0) + "D02*\n";
  for (int k = 1; k <= strokes; ++k) strokes_profile += point(k % strokes) + "D01*\n";
  strokes_profile += "M02*\n";
  const std::string arc_profile =
      kProfileHeader + "G75*\nX30000000Y15000000D02*\nG03*\n" + "X30000000Y15000000I-15000000J0D01*\nG01*\nM02*\n";
  for (const std::string& profile : {arc_profile, strokes_profile}) {
    ScratchDir dir;
    const Panel panel = two_by_two(dir, profile, {15, 15});
    ASSERT_EQ(panel.run.exit_code, 0) << panel.run.err;
    EXPECT_TRUE(contains(panel.run.out, "Default horizontal tab position at 15.00 mm.\n")) << panel.run.out;
    EXPECT_TRUE(contains(panel.run.out, "Default vertical tab position at 15.00 mm.\n")) << panel.run.out;
    EXPECT_FALSE(contains(panel.run.out, "moved")) << panel.run.out;
    EXPECT_EQ(loose_ends(panel.outline), Ends{});
    EXPECT_EQ(fillets(panel.outline), 16u);
  }
}

// Gold fingers along the bottom edge from 15 to 35 mm: the default bottom tab (25 mm) moves off them to the
// nearest stretch that keeps its gap and bites 0.5 mm clear, and no bite lands among them. A tab placed on
// them by hand stays, with a warning naming the layer; a smaller clearance lets the default stay nearer.
TEST(BoardEdges, TabsKeepClearOfEdgeConnectorFingers) {
  std::string fingers = "%TF.FileFunction,Copper,L2,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD12R,1.000000X3.000000*%\nD12*\n";
  for (int k = 0; k < 10; ++k) fingers += "X" + std::to_string(15500000 + k * 2000000) + "Y1700000D03*\n";
  fingers += "M02*\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string out;  // what the run tells
    std::string err;
    double bites_at;  // the middle of the bottom tab's bites (mm)
  };
  const Case cases[] = {
      {"default tab",
       {},
       "Default horizontal tab moved to 36.50 mm, the nearest stretch of the edge that takes it clear of copper.\n",
       "",
       36.5},
      {"placed on the fingers",
       {"-tab", "x:20"},
       "",
       "WARNING: Horizontal tab at 20.00 mm comes within 0.50 mm of the copper of 'board.gbl': its bites may cut "
       "into it.\n",
       20},
      {"a smaller clearance", {"-tabclearance", "0.2"}, "moved to 36.25 mm", "", 36.25},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.copy_fixture("board50x30/board.gm1", "board.gm1");
    dir.copy_fixture("board50x30/board-NPTH.drl", "board-NPTH.drl");
    dir.write("board.gbl", fingers);
    std::vector<std::string> args = {"-grid", "1:2", "-rails", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"board.gm1", "board.gbl", "board-NPTH.drl"});
    const RunResult r = dir.run(args);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_TRUE(contains(r.out, c.out)) << c.name << "\n" << r.out;
    // The bites on the lower board's top edge and the upper board's bottom edge (at 30 and 32 mm).
    std::vector<double> xs;
    for (const DrillHole& h : read_drill_holes(dir.read("panel_board-NPTH.drl"))) {
      if (h.y > 29 && h.y < 33) xs.push_back(h.x);
    }
    ASSERT_EQ(xs.size(), 10u) << c.name;
    double sum = 0;
    for (double x : xs) sum += x;
    EXPECT_NEAR(sum / 10, c.bites_at, 1e-3) << c.name;
  }
}

// A strip too low for a side tab (3 mm against a 4 mm gap) is held by its bottom and top tabs and the rails:
// the side without a tab is a warning, and the panel is written. Without rails the columns would fall apart:
// an error, and nothing is written.
TEST(BoardEdges, AnAxisWithoutATabIsAWarningWhileThePanelHangsTogether) {
  ScratchDir dir;
  dir.write("board.gm1", polygon({{0, 0}, {40, 0}, {40, 3}, {0, 3}}));
  dir.write("board.gtl", kCopperHeader + "X20000000Y1500000D03*\nM02*\n");
  RunResult r = dir.run({"-grid", "2:2", "board.gm1", "board.gtl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "WARNING: No tab holds the boards at their left and right edges (no stretch of those edges takes one); "
            "they hang on their bottom and top edges only.\n");
  EXPECT_TRUE(dir.exists("panel_board.gm1"));

  ScratchDir bare;
  bare.write("board.gm1", polygon({{0, 0}, {40, 0}, {40, 3}, {0, 3}}));
  bare.write("board.gtl", kCopperHeader + "X20000000Y1500000D03*\nM02*\n");
  r = bare.run({"-grid", "2:2", "-rails", "0", "board.gm1", "board.gtl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err,
                       "ERROR: No tab holds the boards at their left and right edges (no stretch of those "
                       "edges takes one).\n"))
      << r.err;
  EXPECT_FALSE(bare.exists("panel_board.gm1"));
}

}  // namespace
}  // namespace kestrow_e2e
