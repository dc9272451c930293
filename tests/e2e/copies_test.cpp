// End-to-end runs that read the panel files back and check that every board copy draws exactly what the
// board draws, wherever the copy stands.

#include <gtest/gtest.h>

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
    "X3000000D01*\n"  // the body starts here: Y and the start point come from the header
    "Y4000000*\n"     // modal D01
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
