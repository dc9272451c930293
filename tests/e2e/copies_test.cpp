// End-to-end runs that read the panel files back and check that every board copy draws exactly what the
// board draws, wherever the copy stands.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

using Offsets = std::vector<std::pair<int64_t, int64_t>>;

// The offsets of a grid of copies, row by row, in file units.
Offsets grid(int columns, int rows, int64_t pitch_x, int64_t pitch_y) {
  Offsets offsets;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) offsets.emplace_back(c * pitch_x, r * pitch_y);
  }
  return offsets;
}

// Expects the panel file to draw the board file's objects at every offset and nothing else.
void expect_copies(const std::string& board, const std::string& panel, const Offsets& offsets) {
  const std::vector<PlotObject> expected = repeated(plot_gerber(board), offsets);
  const std::vector<PlotObject> got = sorted(plot_gerber(panel));
  EXPECT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
    if (got[i] != expected[i]) {
      ADD_FAILURE() << "first difference at " << i << ": got " << describe(got[i]) << ", expected "
                    << describe(expected[i]);
      break;
    }
  }
}

// A 50 x 30 mm board: its profile and non-plated drills from the fixtures.
void add_profile(const ScratchDir& dir) {
  dir.copy_fixture("board50x30/board.gm1", "board.gm1");
  dir.copy_fixture("board50x30/board-NPTH.drl", "board-NPTH.drl");
}

// A layer whose body relies on what its header left: an aperture selected there with G54, a move there,
// modal coordinates and D codes, and a body that ends in another aperture, mode, quadrant and polarity.
const char* const kStatefulLayer =
    "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n"
    "%ADD10C,0.250000*%\n%ADD11C,1.000000*%\n%ADD12R,2.000000X1.000000*%\n"
    "G75*\n%LPD*%\nG54D11*\nG01X1000000Y2000000D02*\n"
    "X3000000D01*\n"                           // the body starts here: Y and the start point come from the header
    "Y4000000*\n"                              // modal D01
    "D12*\nX5000000Y5000000D03*\nY6000000*\n"  // a modal flash
    "D10*\nG03*\nX6000000Y7000000I0J1000000D01*\n"
    "%LPC*%\nX8000000Y8000000D03*\nG74*\nM02*\n";

TEST(Copies, EveryCopyStartsFromTheStateItsBodyStartsFrom) {
  ScratchDir dir;
  add_profile(dir);
  dir.write("state.gtl", kStatefulLayer);
  RunResult r = dir.run({"-grid", "2:2", "-rails", "0", "board.gm1", "state.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  expect_copies(kStatefulLayer, dir.read("panel_state.gtl"), grid(2, 2, 52000000, 32000000));
}

TEST(Copies, ALayerThatSetsEverythingItselfKeepsItsBytes) {
  ScratchDir dir;
  add_profile(dir);
  dir.copy_fixture("board50x30/board.gtl", "board.gtl");
  RunResult r = dir.run({"-grid", "2:1", "-rails", "0", "board.gm1", "board.gtl", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string body =
      "D10*\r\nX5000000Y5000000D02*\r\nX45000000Y5000000D01*\r\nD11*\r\nX25000000Y15000000D03*\r\n"
      "D10*\r\nX57000000Y5000000D02*\r\nX97000000Y5000000D01*\r\nD11*\r\nX77000000Y15000000D03*\r\nM02*\r\n";
  const std::string panel = dir.read("panel_board.gtl");
  ASSERT_GE(panel.size(), body.size());
  EXPECT_EQ(panel.substr(panel.size() - body.size()), body);
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// The straight axis-parallel draws of a file, per line: ('H', y) or ('V', x) -> the joined runs along it and
// the total length drawn, so that a run drawn twice shows.
struct LineDrawing {
  std::vector<std::pair<int64_t, int64_t>> runs;
  int64_t drawn = 0;
  bool operator==(const LineDrawing&) const = default;
};
std::map<std::pair<char, int64_t>, LineDrawing> straight_lines(const std::vector<PlotObject>& objects) {
  std::map<std::pair<char, int64_t>, std::vector<std::pair<int64_t, int64_t>>> pieces;
  for (const PlotObject& o : objects) {
    if (o.kind != 'D' || (o.x1 == o.x2 && o.y1 == o.y2)) continue;
    if (o.y1 == o.y2) pieces[{'H', o.y1}].emplace_back(std::min(o.x1, o.x2), std::max(o.x1, o.x2));
    if (o.x1 == o.x2) pieces[{'V', o.x1}].emplace_back(std::min(o.y1, o.y2), std::max(o.y1, o.y2));
  }
  std::map<std::pair<char, int64_t>, LineDrawing> lines;
  for (auto& [key, list] : pieces) {
    std::sort(list.begin(), list.end());
    LineDrawing& line = lines[key];
    for (auto piece : list) {
      line.drawn += piece.second - piece.first;
      if (!line.runs.empty() && piece.first <= line.runs.back().second) {
        line.runs.back().second = std::max(line.runs.back().second, piece.second);
      } else {
        line.runs.push_back(piece);
      }
    }
  }
  return lines;
}

std::string describe(const std::map<std::pair<char, int64_t>, LineDrawing>& lines) {
  std::string s;
  for (const auto& [key, line] : lines) {
    s += std::string(1, key.first) + std::to_string(key.second) + ":";
    for (auto run : line.runs) s += " [" + std::to_string(run.first) + "," + std::to_string(run.second) + "]";
    s += " drawn " + std::to_string(line.drawn) + "\n";
  }
  return s;
}

// A 50 x 30 mm outline in pieces, in scrambled order and directions: no piece of the bottom edge starts at
// one of its ends, and the right edge is drawn from its middle both ways.
const char* const kPiecesOutline =
    "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n"
    "X10000000Y30000000D02*\nX40000000Y30000000D01*\n"  // top, the middle piece
    "X50000000Y30000000D02*\nX40000000Y30000000D01*\n"  // top, right piece from the corner
    "X0Y30000000D02*\nX10000000Y30000000D01*\n"         // top, left piece
    "X0Y30000000D02*\nX0Y0D01*\n"                       // left edge whole
    "X20000000Y0D02*\nX50000000Y0D01*\n"                // bottom, from the middle to the right
    "X20000000Y0D02*\nX0Y0D01*\n"                       // bottom, from the middle to the left
    "X35000000Y0D02*\nX45000000Y0D01*\n"                // bottom, a piece inside the others
    "X50000000Y12000000D02*\nX50000000Y30000000D01*\n"  // right, from the middle up
    "X50000000Y12000000D02*\nX50000000Y0D01*\n"         // right, from the middle down
    "M02*\n";

TEST(Copies, AnOutlineInScrambledPiecesIsDrawnWholeAndOnce) {
  ScratchDir dir;
  dir.write("pieces.gm1", kPiecesOutline);
  dir.copy_fixture("board50x30/board-NPTH.drl", "board-NPTH.drl");
  RunResult r = dir.run({"-grid", "2:1", "-rails", "0", "pieces.gm1", "board-NPTH.drl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: Overlapping or collinear line segments in the profile"), std::string::npos);
  EXPECT_NE(r.out.find("Detected PCB size (envelope): 50.00 x 30.00 mm."), std::string::npos) << r.out;
  // The default vertical tab at 15 mm cuts 13..17 mm out of the facing edges; every other edge is whole.
  using Runs = std::vector<std::pair<int64_t, int64_t>>;
  const int64_t mm = 1000000;
  std::map<std::pair<char, int64_t>, LineDrawing> expected = {
      {{'H', 0}, {Runs{{0, 50 * mm}, {52 * mm, 102 * mm}}, 100 * mm}},
      {{'H', 30 * mm}, {Runs{{0, 50 * mm}, {52 * mm, 102 * mm}}, 100 * mm}},
      {{'V', 0}, {Runs{{0, 30 * mm}}, 30 * mm}},
      {{'V', 50 * mm}, {Runs{{0, 13 * mm}, {17 * mm, 30 * mm}}, 26 * mm}},
      {{'V', 52 * mm}, {Runs{{0, 13 * mm}, {17 * mm, 30 * mm}}, 26 * mm}},
      {{'V', 102 * mm}, {Runs{{0, 30 * mm}}, 30 * mm}},
  };
  auto got = straight_lines(plot_gerber(dir.read("panel_pieces.gm1")));
  EXPECT_EQ(got, expected) << describe(got);
}

}  // namespace
}  // namespace kestrow_e2e
