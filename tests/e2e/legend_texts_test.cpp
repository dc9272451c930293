// End-to-end runs on the texts the panel adds to the top legend: the label and the V-CUT notes keep clear
// of the fiducials (and their mask openings) and the tooling holes, read back from the panel files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

struct Spot {
  double x = 0, y = 0, radius = 0;  // mm
};

// The D code of the circle aperture of `diameter` mm in a Gerber file with six decimals, or 0.
int circle_aperture(const std::string& gerber, double diameter) {
  for (size_t at = gerber.find("%ADD"); at != std::string::npos; at = gerber.find("%ADD", at + 1)) {
    char* end = nullptr;
    const long code = std::strtol(gerber.c_str() + at + 4, &end, 10);
    if (end[0] == 'C' && end[1] == ',' && std::fabs(std::strtod(end + 2, nullptr) - diameter) < 1e-4) {
      return static_cast<int>(code);
    }
  }
  return 0;
}

// The nearest any point the text aperture reaches comes to the edge of a spot, less the pen's half width.
double nearest_approach(const std::string& legend, double stroke, const std::vector<Spot>& spots) {
  const int pen = circle_aperture(legend, stroke);
  double nearest = 1e9;
  for (const PlotObject& o : plot_gerber(legend)) {
    if (o.aperture != pen || o.kind != 'D') continue;
    for (const Spot& s : spots) {
      // Along the stroke, in tenths of its length: the text's strokes are short.
      for (int k = 0; k <= 10; ++k) {
        const double x = (o.x1 + (o.x2 - o.x1) * k / 10.0) / 1e6;
        const double y = (o.y1 + (o.y2 - o.y1) * k / 10.0) / 1e6;
        nearest = std::min(nearest, std::hypot(x - s.x, y - s.y) - s.radius - stroke / 2);
      }
    }
  }
  return nearest;
}

// The fiducials' mask openings (three times the 1 mm dot) and the 3 mm tooling holes of a panel.
std::vector<Spot> rail_features(const ScratchDir& dir) {
  std::vector<Spot> spots;
  const std::string copper = dir.read("panel_board.gtl");
  const int dot = circle_aperture(copper, 1.0);
  for (const PlotObject& o : plot_gerber(copper)) {
    if (o.kind == 'F' && o.aperture == dot) spots.push_back({o.x1 / 1e6, o.y1 / 1e6, 1.5});
  }
  for (const DrillHole& h : read_drill_holes(dir.read("panel_board-NPTH.drl"))) {
    if (h.tool == 1) spots.push_back({h.x, h.y, 1.5});
  }
  return spots;
}

void add_board(const ScratchDir& dir) {
  for (const char* name : {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"}) {
    dir.copy_fixture(std::string("board50x30/") + name, name);
  }
}

// Each V-cut line that ends at a rail corner ends beside a fiducial (or a tooling hole): its notes move
// along the rail until they keep 0.5 mm from the mask opening or the hole.
TEST(LegendTexts, VcutNotesMoveClearOfTheFiducials) {
  ScratchDir dir;
  add_board(dir);
  RunResult r = dir.run({"-grid", "2:2", "-vcut", "xy", "board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<Spot> spots = rail_features(dir);
  ASSERT_EQ(spots.size(), 3u + 4u + 8u);  // the fiducials, the tooling holes and the board's own holes
  const std::string legend = dir.read("panel_board.gto");
  // No note is left out (that would be warned), and none comes nearer than the clearance.
  EXPECT_GE(nearest_approach(legend, 0.25, spots), 0.45);
}

// A label that would run over the bottom-left fiducial moves right along its rail; one that finds no place
// between the fiducial and the tooling hole ends the run.
TEST(LegendTexts, TheLabelKeepsClearOfTheFiducialsOrTheRunEnds) {
  struct Case {
    std::string text;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {std::string(38, 'W') + "III", 0, ""},
      {std::string(38, 'W') + "IIII", 1,
       "ERROR: The label (103.20 mm long) finds no place on its bottom rail clear of the fiducials and tooling "
       "holes; shorten the text.\nProcessing aborted\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    add_board(dir);
    RunResult r = dir.run(
        {"-grid", "2:2", "-label", "bottom:" + c.text, "board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
    if (c.exit_code != 0) continue;
    EXPECT_GE(nearest_approach(dir.read("panel_board.gto"), 0.375, rail_features(dir)), 0.45) << c.text;
  }
}

}  // namespace
}  // namespace kestrow_e2e
