// The board sets kept as fixtures, each panelized alone on a 2 x 2 grid: the example board (millimetres,
// 4.6, metric drill files), a board drawn in inches (format 2.5, inch drill files, a macro, a placement
// file of both sides) and a four-layer board. Each must panelize without a word on standard error, hold
// every hole of its own once per copy at the copy's place, every part once per copy, and give gerbv
// nothing to complain about that its inputs do not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

struct FixtureBoard {
  std::string folder;              // relative to the source tree
  std::vector<std::string> files;  // the inputs named on the command line
  double width, height;            // the board in mm, as the run reports it
  std::vector<std::string> drills;
  double drill_unit;  // mm per drill file unit
  std::string placement;
  size_t parts;
};

const std::vector<FixtureBoard>& fixture_boards() {
  static const std::vector<FixtureBoard> boards = {
      {"examples/board", {"board.gbrjob"}, 40.0, 30.0, {"board-PTH.drl", "board-NPTH.drl"}, 1.0, "", 0},
      {"tests/fixtures/inch_board",
       {"probe.gbrjob", "probe-all-pos.csv"},
       30.48,
       20.32,
       {"probe-PTH.drl", "probe-NPTH.drl"},
       25.4,
       "probe-all-pos.csv",
       5},
      {"tests/fixtures/four_layer",
       {"four-Edge_Cuts.gbr", "four-F_Cu.gbr", "four-In1_Cu.gbr", "four-In2_Cu.gbr", "four-B_Cu.gbr", "four-NPTH.drl"},
       25.0,
       20.0,
       {"four-NPTH.drl"},
       1.0,
       "",
       0},
  };
  return boards;
}

void copy_board(const ScratchDir& dir, const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    dir.write(entry.path().filename().string(), bytes.str());
  }
}

// Sorted by tool, then position to a thousandth of the file unit, for comparing within rounding.
std::vector<DrillHole> in_order(std::vector<DrillHole> holes) {
  std::sort(holes.begin(), holes.end(), [](const DrillHole& a, const DrillHole& b) {
    auto key = [](const DrillHole& h) {
      return std::make_tuple(h.tool, std::llround(h.y * 1000), std::llround(h.x * 1000));
    };
    return key(a) < key(b);
  });
  return holes;
}

// gerbv's complaints about a file, less the X2 attributes it does not know, with positions left out.
std::string gerbv_complaints(const ScratchDir& dir, const std::string& name) {
  const std::string command = "cd '" + dir.path() + "' && gerbv -x rs274x -o /dev/null '" + name +
                              "' 2>&1 >/dev/null | grep -v '^[[:space:]]*$' | grep -v 'extension found %T' | sed -E "
                              "'s/^.*\\): //; s/^[A-Z]+ \\*\\*: [0-9:.]+: //; s/ at line [0-9]+//; s/ in file .*//' "
                              "| sort -u > '" +
                              name + ".txt'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return dir.read(name + ".txt");
}

TEST(FixtureBoards, EachPanelizesAloneWithEveryHoleAndPartOncePerCopy) {
  const bool have_gerbv = std::system("command -v gerbv >/dev/null 2>&1") == 0;
  for (const FixtureBoard& board : fixture_boards()) {
    SCOPED_TRACE(board.folder);
    ScratchDir dir;
    copy_board(dir, board.folder);
    const std::vector<std::string> inputs = dir.files();
    std::vector<std::string> args = {"-grid", "2:2"};
    args.insert(args.end(), board.files.begin(), board.files.end());
    RunResult r = dir.run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    char size[96];
    std::snprintf(size, sizeof size, "Detected PCB size (envelope): %.2f x %.2f mm.\n", board.width, board.height);
    EXPECT_NE(r.out.find(size), std::string::npos) << r.out;

    // The board's own tools keep their numbers; the panel's holes come in tools after them.
    const double pitch_x = (board.width + 2) / board.drill_unit;
    const double pitch_y = (board.height + 2) / board.drill_unit;
    for (const std::string& drill : board.drills) {
      SCOPED_TRACE(drill);
      const std::vector<DrillHole> own = read_drill_holes(dir.read(drill));
      ASSERT_FALSE(own.empty());
      int last_tool = 0;
      for (const DrillHole& h : own) last_tool = std::max(last_tool, h.tool);
      std::vector<DrillHole> got;
      for (const DrillHole& h : read_drill_holes(dir.read("panel_" + drill))) {
        if (h.tool <= last_tool) got.push_back(h);
      }
      std::vector<DrillHole> expected;
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
          for (const DrillHole& h : own) expected.push_back({h.tool, h.x + column * pitch_x, h.y + row * pitch_y});
        }
      }
      got = in_order(got);
      expected = in_order(expected);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tool, expected[i].tool) << i;
        EXPECT_NEAR(got[i].x, expected[i].x, 0.00015) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 0.00015) << i;
      }
    }

    if (!board.placement.empty()) {
      const std::string placed = dir.read("panel_" + board.placement);
      for (size_t copy = 1; copy <= 4; ++copy) {
        size_t rows = 0;
        for (size_t at = placed.find("_" + std::to_string(copy) + "\","); at != std::string::npos;
             at = placed.find("_" + std::to_string(copy) + "\",", at + 1)) {
          ++rows;
        }
        EXPECT_EQ(rows, board.parts) << "copy " << copy << "\n" << placed;
      }
    }

    if (!have_gerbv) continue;
    std::string known;
    for (const std::string& name : inputs) {
      if (!name.ends_with(".gbrjob") && !name.ends_with(".csv")) known += gerbv_complaints(dir, name);
    }
    for (const std::string& name : dir.files()) {
      if (!name.starts_with("panel_") || name.ends_with(".gbrjob") || name.ends_with(".csv") ||
          name.ends_with(".txt")) {
        continue;
      }
      std::istringstream lines(gerbv_complaints(dir, name));
      for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(known.find(line), std::string::npos) << name << ": gerbv: " << line;
      }
    }
  }
}

}  // namespace
}  // namespace kestrow_e2e
