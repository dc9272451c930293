// End-to-end runs on drill files and Gerber headers as older CAD tools and NC programs write them: each
// construct is read as its tool meant it, and the holes land where they were on the board, in every copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 50 x 30 mm board away from the origin, from (100, 100) mm, so that a wrong reading of the holes misses
// it; its copper has two pads, at (5.0, 4.5) and (4.5, 4.5) inch, in a parameter block of the older kind
// that sets the format and the unit in one.
const char* const kOutline =
    "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n"
    "X100000000Y100000000D02*\nX150000000Y100000000D01*\nX150000000Y130000000D01*\n"
    "X100000000Y130000000D01*\nX100000000Y100000000D01*\nM02*\n";
const char* const kCopper =
    "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX25Y25*MOIN*%\n%ADD10C,0.06*%\nD10*\n"
    "X500000Y450000D03*\nX450000Y450000D03*\nM02*\n";

// The holes of a panel drill file in micrometres, sorted.
std::vector<std::pair<long, long>> holes_um(const std::string& drill) {
  const double scale = contains(drill, "\r\nMETRIC\r\n") ? 1000.0 : 25400.0;
  std::vector<std::pair<long, long>> holes;
  for (const DrillHole& h : read_drill_holes(drill))
    holes.emplace_back(std::lround(h.x * scale), std::lround(h.y * scale));
  std::sort(holes.begin(), holes.end());
  return holes;
}

// Whether two sorted hole lists match within 3 micrometres: an inch file's four decimals round the 52 mm
// pitch by up to 1.3 micrometres.
bool same_holes(const std::vector<std::pair<long, long>>& a, const std::vector<std::pair<long, long>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::labs(a[i].first - b[i].first) > 3 || std::labs(a[i].second - b[i].second) > 3) return false;
  }
  return true;
}

std::string describe(const std::vector<std::pair<long, long>>& holes) {
  std::string text;
  for (auto [x, y] : holes) text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
  return text;
}

// The board's holes in both copies of a 2 x 1 panel (pitch 52 mm, the board's 50 mm and the spacing), sorted.
std::vector<std::pair<long, long>> in_both_copies(const std::vector<std::pair<long, long>>& board, long pitch = 52000) {
  std::vector<std::pair<long, long>> holes;
  for (long dx : {0L, pitch}) {
    for (auto [x, y] : board) holes.emplace_back(x + dx, y);
  }
  std::sort(holes.begin(), holes.end());
  return holes;
}

const std::vector<std::pair<long, long>> kPads = {{127000, 114300}, {114300, 114300}};

struct DrillCase {
  const char* what;
  const char* name;                                  // the drill file's name
  std::string drill;                                 // its bytes
  std::string message;                               // a line the run shows ("" for none in particular)
  std::vector<std::pair<long, long>> holes = kPads;  // the board's holes, in micrometres
};

TEST(OldSyntax, DrillFilesAreReadAsTheirToolsMeantThem) {
  const DrillCase cases[] = {
      {"signed coordinates", "board.drl",
       "M48\n;FILE_FORMAT=2:4\nINCH,TZ\nT1C0.0320\n%\nT1\nX+050000Y+045000\nX+045000Y+045000\nM30\n", ""},
      {"format comment and format word", "board.drl",
       "M48\n;FILE_FORMAT=3:3\nMETRIC,TZ,000.000\nT1C0.800\n%\nT1\nX127000Y114300\nX114300Y114300\nM30\n", ""},
      {"unit and zeros on one line, inch", "board.drl",
       "M48\nM72,LZ\n;FILE_FORMAT=2:4\nT1C0.032\n%\nT1\nX05Y045\nX045Y045\nM30\n", ""},
      {"unit and zeros on one line, metric", "board.drl",
       "M48\nM71,TZ\n;FILE_FORMAT=3:3\nT1C0.8\n%\nT1\nX127000Y114300\nX114300Y114300\nM30\n", ""},
      {"repeat code",
       "board.drl",
       "M48\nINCH,TZ\n;FILE_FORMAT=2:4\nT1C0.032\n%\nT1\nX040000Y045000\nR02X+005000\nM30\n",
       "",
       {{101600, 114300}, {114300, 114300}, {127000, 114300}}},
      {"NC program without M48 under a name that says nothing", "board.nc",
       "%\nG90\nT01\nX050000Y045000\nX045000Y045000\nM30\n",
       "WARNING: Drill file coordinate format decided from its holes: inch 2:4 TZ, file 'board.nc'.\n"},
      // Widths vary, so without the comment the format would have to be decided from the holes.
      {"KiCad's format comment", "board.drl",
       "M48\n;FORMAT={2:4/ absolute / inch / suppress leading zeros}\nFMAT,2\nINCH,TZ\nT1C0.032\n%\nG90\nG05\n"
       "T1\nX50000Y45000\nX45000Y45000\nM30\n",
       ""},
      {"declared format that puts the holes off the board", "board.drl",
       "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT1C0.032\n%\nT1\nX005Y0045\nX0045Y0045\nM30\n",
       "WARNING: Drill file format inch 2:4 LZ puts the holes outside the board; read as inch 3:4 LZ instead, file "
       "'board.drl'.\n"},
      {"unit after the end of the header", "board.drl",
       "M48\nT01C0.8\n%\nG90\nM71\nT01\nX127.0Y114.3\nX114.3Y114.3\nM30\n", ""},
      {"no unit at all, decimal", "board.drl", "M48\nT01C0.8\n%\nT01\nX127.0Y114.3\nX114.3Y114.3\nM30\n",
       "WARNING: Drill file unit decided from its holes: metric, file 'board.drl'.\n"},
      {"plated and non-plated holes in one file", "board.drl",
       "M48\n;TYPE=PLATED\nMETRIC,TZ,000.000\nT1C0.800\n;TYPE=NON_PLATED\nT2C3.000\n%\nT1\nX127000Y114300\nT2\n"
       "X114300Y114300\nM30\n",
       "Drill files contains both plated and non-plated holes, file 'board.drl'.\n"},
  };
  for (const DrillCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("board.gm1", kOutline);
    dir.write("board.gtl", kCopper);
    dir.write(c.name, c.drill);
    RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board.gtl", c.name});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ERROR")) << r.err;
    EXPECT_TRUE(contains(r.out + r.err, c.message)) << r.out << r.err;
    const std::string panel = dir.read(std::string("panel_") + c.name);
    EXPECT_TRUE(same_holes(holes_um(panel), in_both_copies(c.holes))) << describe(holes_um(panel)) << "\n"
                                                                      << describe(in_both_copies(c.holes)) << "\n"
                                                                      << panel;
    // The panel's own holes go into the added non-plated file, whatever the drill file held.
    EXPECT_TRUE(dir.exists("panel_board-panel-NPTH.drl")) << r.out;
  }
}

// A drill file whose holes miss the board in every reading is refused, and nothing is written.
TEST(OldSyntax, HolesThatMissTheBoardInEveryReadingEndTheRun) {
  const DrillCase cases[] = {
      {"declared", "board.drl", "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT1C0.032\n%\nT1\nX0900000Y0950000\nM30\n",
       "ERROR: Drill file format inch 2:4 LZ puts the holes outside the board, and no other format puts them on "
       "it, file 'board.drl'.\n"},
      {"undeclared", "board.drl", "M48\nT1C0.032\n%\nT1\nX0900000Y0950000\nX9Y95\nM30\n",
       "ERROR: Drill file format could not be decided: no format puts the holes on the board, file 'board.drl'.\n"},
  };
  for (const DrillCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("board.gm1", kOutline);
    dir.write("board.gtl", kCopper);
    dir.write(c.name, c.drill);
    RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board.gtl", c.name});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"board.drl", "board.gm1", "board.gtl"}));
  }
}

// A parameter block with several parameters sets each of them: the copper layer above is inch 2:5, and its
// panel file says so in statements of their own.
TEST(OldSyntax, ParameterBlockWithSeveralParameters) {
  ScratchDir dir;
  dir.write("board.gm1", kOutline);
  dir.write("board.gtl", kCopper);
  RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board.gtl"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(contains(r.err, "unit")) << r.err;
  const std::string panel = dir.read("panel_board.gtl");
  EXPECT_TRUE(contains(panel, "%FSLAX25Y25*%\r\n%MOIN*%\r\n")) << panel;
  // The second copy's pads, 52 mm (2.04724 inch) to the right.
  EXPECT_TRUE(contains(panel, "X704724Y450000D03*\r\n")) << panel;
  EXPECT_TRUE(contains(panel, "X654724Y450000D03*\r\n")) << panel;
}

// No file of the set says its unit: inch when the outline in inch is a board of a plausible size and the
// holes land on the pads in inch, with a warning; otherwise the unit error, and nothing written.
TEST(OldSyntax, NoUnitAnywhereInTheSet) {
  const std::string inch_outline =
      "%FSLAX24Y24*%\n%ADD10C,0.004*%\nD10*\nX0Y0D02*\nX20000Y0D01*\nX20000Y12000D01*\nX0Y12000D01*\n"
      "X0Y0D01*\nM02*\n";
  const std::string inch_copper = "%FSLAX24Y24*%\n%ADD10C,0.06*%\nD10*\nX10000Y5000D03*\nX5000Y5000D03*\nM02*\n";
  struct Case {
    const char* what;
    std::string outline, copper, drill;
    std::string message;
  };
  const Case cases[] = {
      {"inch", inch_outline, inch_copper, "M48\nINCH\nT1C0.032\n%\nT1\nX1.0Y0.5\nX0.5Y0.5\nM30\n",
       "WARNING: No unit set in any Gerber file: assuming inch, in which the outline gives a board of 50.80 x "
       "30.48 mm.\n"},
      // A 50 x 30 mm board written in millimetres would be 1270 mm wide in inch.
      {"millimetres", std::string(kOutline).replace(std::string(kOutline).find("%MOMM*%\n"), 8, ""), inch_copper,
       "M48\nINCH\nT1C0.032\n%\nT1\nX5.0Y4.5\nM30\n",
       "ERROR: File unit (metric or inch) is not set, file 'board.gm1'.\n"},
      // A plausible size, but the holes are where millimetres would put them.
      {"holes off the pads", inch_outline, inch_copper, "M48\nMETRIC\nT1C0.8\n%\nT1\nX10.0Y5.0\nX5.0Y5.0\nM30\n",
       "ERROR: File unit (metric or inch) is not set, and in inch the holes of 'board.drl' miss the pads.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("board.gm1", c.outline);
    dir.write("board.gtl", c.copper);
    dir.write("board.drl", c.drill);
    RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board.gtl", "board.drl"});
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    if (contains(c.message, "ERROR")) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(dir.files(), (std::vector<std::string>{"board.drl", "board.gm1", "board.gtl"}));
      continue;
    }
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(dir.read("panel_board.gtl"), "%FSLAX24Y24*%\r\n%MOIN*%\r\n"));
    EXPECT_TRUE(
        same_holes(holes_um(dir.read("panel_board.drl")), in_both_copies({{25400, 12700}, {12700, 12700}}, 52800)))
        << dir.read("panel_board.drl");
  }
}

}  // namespace
}  // namespace kestrow_e2e
