// End-to-end runs of the kestrow binary on small boards in a scratch directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <signal.h>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

const char* const kUsageHead = "Usage: kestrow [options] [fileset] [@response-file]\n";
const char* const kUsageTail =
    "Exit status: 0 the panel was written; 1 the run was refused or failed and\n"
    "nothing was written; 2 the command line is wrong (unknown option, bad value,\n"
    "missing response file); 128+n ended by signal n.\n";

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The 50 x 30 mm board: profile, top copper and non-plated drills.
void add_board(const ScratchDir& dir, const std::string& prefix = "") {
  for (const char* f : {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"}) {
    dir.copy_fixture(std::string("board50x30/") + f, prefix + f);
  }
}

// The layer table of a run on board.gm1, board.gtl and board-NPTH.drl of add_board, in that order.
const char* const kBoardTable =
    "file            kind              side  function            decided by\n"
    "board.gm1       profile           -     Profile,NP          attribute\n"
    "board.gtl       copper            top   Copper,L1,Top       attribute\n"
    "board-NPTH.drl  non-plated drill  -     NonPlated,1,2,NPTH  attribute\n";

// The start of an inner-layer copper file in 4.6 mm with one round aperture selected.
const char* const kCopperHead = "%TF.FileFunction,Copper,L2,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\nD10*\n";

// A copper file that is slow to read and to write (200000 flashes), so that small files after it are
// handled while it is; the caller ends it, often with a stray move that makes it fail.
std::string slow_copper_body() {
  std::string slow = kCopperHead;
  for (int i = 0; i < 200000; ++i) {
    slow += "X" + std::to_string(1000000 + (i % 480) * 100000) + "Y" + std::to_string(1000000 + (i / 480) * 65000) +
            "D03*\n";
  }
  return slow;
}

TEST(Run, NoArgumentShowsBannerAndUsage) {
  ScratchDir dir;
  RunResult r = dir.run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(starts_with(r.err, "\nKestrow Gerber files and Excellon drill files by step-and-repeat.\nVersion: 0.4\n"))
      << r.err;
  EXPECT_NE(r.err.find(std::string("\n\n") + kUsageHead), std::string::npos);
  EXPECT_TRUE(ends_with(r.err, kUsageTail));
}

TEST(Run, UnknownOptionShowsErrorBlankLineAndUsageWithoutBanner) {
  ScratchDir dir;
  add_board(dir);
  RunResult r = dir.run({"board.gm1", "-bogus=1", "board.gtl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(starts_with(r.err, std::string("ERROR: Unknown option '-bogus=1'.\n\n") + kUsageHead)) << r.err;
  EXPECT_TRUE(ends_with(r.err, kUsageTail));
}

TEST(Run, MissingInputEndsWithProcessingAborted) {
  ScratchDir dir;
  RunResult r = dir.run({"-grid", "2:2", "missing.gtl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(ends_with(r.err, "Processing aborted\n")) << r.err;
  EXPECT_GT(r.err.size(), std::string("Processing aborted\n").size()) << "the reader says why";

  // An empty name, here from a quoted token of a response file, goes to the reader like any other.
  dir.write("args.rsp", "-grid 2:2 \"\"\n");
  r = dir.run({"@args.rsp"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ERROR: Failed to open file '': No such file or directory.\nProcessing aborted\n");
}

TEST(Run, AGridOfNoBoardsIsAWrongCommandLine) {
  ScratchDir dir;
  add_board(dir);
  RunResult r = dir.run({"-grid", "0:2", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "ERROR: Numeric parameter required for option '-grid': '0' must be at least 1.\n");
}

TEST(Panel, ThreeByTwoWithRails) {
  ScratchDir dir;
  add_board(dir);
  RunResult r = dir.run({"-grid", "3:2", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kBoardTable) +
                       "Detected PCB size (envelope): 50.00 x 30.00 mm.\n"
                       "Default horizontal tab position at 25.00 mm.\n"
                       "Default vertical tab position at 15.00 mm.\n"
                       "Panel size: 168.00 x 76.00 mm.\n");
  EXPECT_EQ(r.err, "");

  // Top copper: the header once, the body six times shifted by the 52 x 32 mm pitch, then rail features.
  std::string copper = dir.read("panel_board.gtl");
  auto lines = crlf_lines(copper);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "%TF.FileFunction,Copper,L1,Top*%");
  EXPECT_EQ(lines.back(), "M02*");
  EXPECT_TRUE(ends_with(copper, "M02*\r\n"));
  EXPECT_EQ(count_of(lines, "%FSLAX46Y46*%"), 1u);
  EXPECT_EQ(count_of(lines, "X25000000Y15000000D03*"), 1u);
  EXPECT_EQ(count_of(lines, "X129000000Y47000000D03*"), 1u);  // column 2, row 1
  // Rows form the outer loop and columns the inner one; the rail fiducials follow the six copies.
  std::vector<std::string> flashes;
  for (const auto& l : lines) {
    if (ends_with(l, "D03*") && flashes.size() < 6) flashes.push_back(l);
  }
  EXPECT_EQ(flashes,
            (std::vector<std::string>{"X25000000Y15000000D03*", "X77000000Y15000000D03*", "X129000000Y15000000D03*",
                                      "X25000000Y47000000D03*", "X77000000Y47000000D03*", "X129000000Y47000000D03*"}));

  // Non-plated drills: mouse-bites across the default horizontal tab of the first two boards.
  auto drill = crlf_lines(dir.read("panel_board-NPTH.drl"));
  ASSERT_FALSE(drill.empty());
  EXPECT_EQ(drill.back(), "M30");
  auto first = std::find(drill.begin(), drill.end(), "X23.500Y0.125");
  ASSERT_NE(first, drill.end());
  const char* row[] = {"X23.500Y0.125",  "X24.250Y0.125",  "X25.000Y0.125",  "X25.750Y0.125",  "X26.500Y0.125",
                       "X23.500Y29.875", "X24.250Y29.875", "X25.000Y29.875", "X25.750Y29.875", "X26.500Y29.875"};
  for (const char* hole : row) {
    EXPECT_EQ(*first++, hole);
  }
  EXPECT_NE(std::find(drill.begin(), drill.end(), "X75.500Y0.125"), drill.end());
}

TEST(Panel, WithoutRailsAndWithoutTabsNothingHoldsTheBoard) {
  ScratchDir dir;
  add_board(dir);
  RunResult r = dir.run({"-rails", "0", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: One board and no rails: there is nothing to panelize (set a grid with -grid, or rails with "
            "-rails).\nProcessing aborted\n");
  EXPECT_FALSE(dir.exists("panel_board.gtl"));

  r = dir.run({"-rails", "0", "-grid", "3:2", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ends_with(r.out, "Panel size: 154.00 x 62.00 mm.\n")) << r.out;
}

TEST(Panel, OutputsLandInTheWorkingDirectoryWhateverTheInputPath) {
  ScratchDir dir;
  add_board(dir, "gerbers/");
  RunResult r = dir.run({"gerbers/board.gm1", "gerbers/board.gtl", "gerbers/board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* f : {"panel_board.gm1", "panel_board.gtl", "panel_board-NPTH.drl"}) {
    EXPECT_TRUE(dir.exists(f)) << f;
    EXPECT_FALSE(dir.exists(std::string("gerbers/") + f)) << f;
  }
}

TEST(Panel, ResponseFilesAndDuplicates) {
  ScratchDir dir;
  add_board(dir);
  dir.write("args.rsp", "# the board\n-grid 2:1\nboard.gm1 \"board.gtl\"\n");
  // A file named twice is read once, with a warning.
  RunResult r = dir.run({"@args.rsp", "BOARD.GTL", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "WARNING: File 'BOARD.GTL' is included multiple times, it is skipped.\n");
  EXPECT_NE(r.out.find("Panel size: 116.00 x 44.00 mm."), std::string::npos) << r.out;

  // A response file that is not there leaves the command line incomplete: nothing is read or written.
  std::vector<std::string> before = dir.files();
  r = dir.run({"@args.rsp", "@missing.txt", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Unknown response file 'missing.txt'.\n");
  EXPECT_EQ(dir.files(), before);

  dir.write("empty.rsp", "\n# nothing here\n");
  r = dir.run({"@empty.rsp"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "ERROR: The response files hold no options and no file names.\n");
}

TEST(Panel, OutputClashesAreRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  add_board(dir);
  add_board(dir, "other/");
  RunResult r = dir.run({"board.gm1", "board.gtl", "board-NPTH.drl", "other/board.gtl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("would both be written as 'panel_board.gtl'"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("panel_board.gm1"));
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

TEST(Panel, APanelBeyondTheCoordinateRangeIsRefused) {
  ScratchDir dir;
  add_board(dir);
  // 2147 mm is the most a 6-decimal millimetre file can reach.
  RunResult r = dir.run({"-grid", "50:1", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: The panel of 2612.00 x 44.00 mm does not fit the coordinate format of file"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.exists("panel_board.gtl"));
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// Decisions of the panel set-up as the user sees them, on the 50 x 30 mm board.
TEST(Panel, SetUpMessages) {
  struct Case {
    std::vector<std::string> options;
    std::string out_contains;
    std::string err_contains;
    int exit_code = 0;
  };
  const Case cases[] = {
      {{"-grid", "3:2", "-fix", "eC"}, "eC-registration tooling holes at 130.00 mm.\n", ""},
      {{"-tab", "x:0.5", "-tab", "x:5"},
       "Default vertical tab position at 15.00 mm.\n",
       "ERROR: Horizontal tab at position 0.50 mm is (partially) outside the PCB (tab is deleted).\n",
       1},
      {{"-rails", "0:5", "-grid", "2:1"},
       "Default horizontal tab position at 25.00 mm.\nDefault vertical tab "
       "position at 15.00 mm.\n",
       ""},
      {{"-rails", "2.5"},
       "",
       "WARNING: Rail size of 2.50 mm is too small for fiducials (minimum 3.00 mm required), fiducials omitted.\n"},
      // A label asked for that cannot be placed is an error: the run ends and writes nothing.
      {{"-label", "top:Rev_B", "-rails", "2.5"},
       "",
       "ERROR: Rail on the selected edge is too narrow for a label.\n",
       1},
      {{"-label", "left:Rev_B", "-rails", "0:5"}, "", "ERROR: No rail on the selected edge for the label.\n", 1},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    add_board(dir);
    std::vector<std::string> args = c.options;
    for (const char* f : {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"}) args.push_back(f);
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.options[0] << " " << c.options[1] << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out_contains), std::string::npos) << c.options[1] << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err_contains), std::string::npos) << c.options[1] << "\n" << r.err;
    EXPECT_EQ(dir.exists("panel_board.gtl"), c.exit_code == 0) << c.options[1];
  }
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// The files a job lists are named relative to the working directory.
TEST(JobFile, ListedFilesArePanelizedAndThePanelJobFileIsWritten) {
  ScratchDir dir;
  for (const char* f :
       {"board-Edge_Cuts.gm1", "board-F_Cu.gtl", "board-F_Paste.gtp", "board-NPTH.drl", "board.gbrjob"}) {
    dir.copy_fixture(std::string("jobfile/") + f, f);
  }
  RunResult r = dir.run({"-grid", "3:2", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Panel size: "), std::string::npos) << r.out;
  for (const char* f :
       {"panel_board-Edge_Cuts.gm1", "panel_board-F_Cu.gtl", "panel_board-F_Paste.gtp", "panel_board-NPTH.drl"}) {
    EXPECT_TRUE(dir.exists(f)) << f;
  }
  std::string job = dir.read("panel_board.gbrjob");
  EXPECT_NE(job.find("\"Application\": \"Kestrower\""), std::string::npos) << job;
  EXPECT_NE(job.find("\"Path\": \"panel_board-F_Cu.gtl\""), std::string::npos) << job;
  EXPECT_NE(job.find("\"MaterialStackup\""), std::string::npos) << job;
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// A stray flash near the end of the coordinate range, beside the outline, leaves the range in the second
// column.
TEST(Panel, AProfileCopyThatLeavesTheCoordinateRangeEndsTheRun) {
  ScratchDir dir;
  add_board(dir);
  // An off-board flash whose size can be told is left out of the copies; one of a macro, whose image may reach
  // anywhere, is copied, and its second copy leaves the range.
  dir.write("board.gm1",
            "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%AMDOT*1,1,0.1,0,0*%\n%ADD10C,0.100000*%\n"
            "%ADD11DOT*%\nD10*\nX0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\n"
            "X0Y0D01*\nD11*\nX2140000000Y0D03*\nM02*\n");
  RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("X2140000000Y0D03*"), std::string::npos) << r.err;
  EXPECT_TRUE(ends_with(r.err, "Processing aborted\n")) << r.err;
  EXPECT_EQ(r.out.find("Panel size:"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// The same board with its lower-left corner at (10, 20) mm: tab offsets count from that corner, and so do
// the messages; mouse-bites use the board's own coordinates.
TEST(Panel, TabsOfABoardAwayFromTheOrigin) {
  ScratchDir dir;
  add_board(dir);
  dir.write("board.gm1",
            "%TF.FileFunction,Profile,NP*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n"
            "X10000000Y20000000D02*\nX60000000Y20000000D01*\nX60000000Y50000000D01*\nX10000000Y50000000D01*\n"
            "X10000000Y20000000D01*\nM02*\n");
  // The copper on that board, where it lies.
  dir.write("board.gtl",
            "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\n%ADD11C,1.500000*%\n"
            "D10*\nX15000000Y25000000D02*\nX55000000Y25000000D01*\nD11*\nX35000000Y35000000D03*\nM02*\n");
  // The tab asked for lies outside the board: an error, and so a failed run that writes nothing, even though
  // with bottom and top rails only nothing needs a vertical tab.
  RunResult r = dir.run({"-rails", "0:5", "-tab", "y:0.5", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Vertical tab at position 0.50 mm is (partially) outside the PCB (tab is deleted).\n"
            "Processing aborted\n");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"board-NPTH.drl", "board.gm1", "board.gtl", "board.gto"}));
  r = dir.run({"-rails", "0:5", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kBoardTable) +
                       "Detected PCB size (envelope): 50.00 x 30.00 mm.\n"
                       "Default horizontal tab position at 25.00 mm.\n"
                       "Panel size: 50.00 x 44.00 mm.\n");
  auto drill = crlf_lines(dir.read("panel_board-NPTH.drl"));
  auto first = std::find(drill.begin(), drill.end(), "X33.500Y20.125");
  ASSERT_NE(first, drill.end());
  const char* bites[] = {"X33.500Y20.125", "X34.250Y20.125", "X35.000Y20.125", "X35.750Y20.125", "X36.500Y20.125",
                         "X33.500Y49.875", "X34.250Y49.875", "X35.000Y49.875", "X35.750Y49.875", "X36.500Y49.875"};
  for (const char* hole : bites) {
    ASSERT_NE(first, drill.end());
    EXPECT_EQ(*first++, hole);
  }
}

// A layer whose function is unknown gets no panel feature but is still stepped and repeated.
TEST(Panel, ALayerOfUnknownFunctionIsStillWritten) {
  ScratchDir dir;
  add_board(dir);
  dir.write("notes.xyz", "G04 notes*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX1Y1D03*\nM02*\n");
  RunResult r = dir.run({"-grid", "2:1", "board.gm1", "notes.xyz", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "WARNING: File function could not be determined, file 'notes.xyz'.\n");
  EXPECT_EQ(dir.read("panel_notes.xyz"),
            "G04 notes*\r\n%FSLAX46Y46*%\r\n%MOMM*%\r\n%ADD10C,0.1*%\r\n"
            "D10*\r\nX1Y1D03*\r\nD10*\r\nX52000001Y1D03*\r\nM02*\r\n");
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// Characters the font lacks are named once per run, however often they occur and however many legend
// files carry the label, and the label is drawn as if they were not there.
TEST(Label, NamesTheCharactersTheFontLacksAndDrawsTheRest) {
  ScratchDir dir;
  add_board(dir);
  dir.copy_fixture("board50x30/board.gto", "second.gto");
  const std::vector<std::string> files = {"board.gm1", "board.gtl", "board-NPTH.drl", "board.gto", "second.gto"};
  std::vector<std::string> args = {"-label", "bottom:Rev_|B|_\xE2\x9C\x93"};
  args.insert(args.end(), files.begin(), files.end());
  RunResult r = dir.run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "WARNING: The font has no character '|' (U+007C); the label is drawn without it.\n"
            "WARNING: The font has no character '\xE2\x9C\x93' (U+2713); the label is drawn without it.\n");
  const std::string with_gaps = dir.read("panel_board.gto");
  EXPECT_EQ(dir.read("panel_second.gto"), with_gaps);

  ScratchDir plain;
  add_board(plain);
  args = {"-label", "bottom:Rev_B_"};
  args.insert(args.end(), files.begin(), files.end() - 1);
  r = plain.run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(with_gaps.find("G75*"), std::string::npos) << "the label is drawn";
  EXPECT_EQ(plain.read("panel_board.gto"), with_gaps);
}

}  // namespace
}  // namespace kestrow_e2e

namespace kestrow_e2e {
namespace {

// Whether any file of the directory is a temporary output file.
bool has_temporary_file(const ScratchDir& dir) {
  for (const std::string& name : dir.files()) {
    if (starts_with(name, "kestrow-") && ends_with(name, ".tmp")) return true;
  }
  return false;
}

// A run that ends while writing leaves no new file, no temporary file, and an older panel unchanged.
TEST(WholeOrNothing, ARunEndingInTheOutputPassLeavesNoFileAndChangesNone) {
  struct Case {
    const char* what;
    std::string shell_setup;
    std::vector<std::string> args;
    std::string err_end;
  } cases[] = {
      // late.gtl is loaded first, so it is the last Gerber file written: its stray move leaves the
      // coordinate range in the second column, after other panel files were complete.
      {"a coordinate out of range",
       "",
       {"-grid", "2:1", "late.gtl", "board.gm1", "board.gtl", "board-NPTH.drl"},
       "Processing aborted\n"},
      // Files may grow to a few kilobytes only; the failed write is noticed and reported.
      {"a failed write",
       "ulimit -f 8; trap '' XFSZ",
       {"-grid", "12:12", "board.gm1", "board.gtl", "board-NPTH.drl"},
       "Program aborted\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    add_board(dir);
    dir.write("late.gtl",
              std::string(kCopperHead) + "X5000000Y5000000D02*\nX45000000Y5000000D01*\nX2140000000Y0D02*\nM02*\n");
    dir.write("panel_board.gtl", "an older panel\n");
    std::vector<std::string> before = dir.files();
    RunResult r = dir.run_after(c.shell_setup, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
    EXPECT_TRUE(ends_with(r.err, c.err_end)) << c.what << "\n" << r.err;
    EXPECT_EQ(dir.files(), before) << c.what;
    EXPECT_EQ(dir.read("panel_board.gtl"), "an older panel\n") << c.what;
  }
}

// The output files are written several at once, yet the messages come in file order and end with the
// first file that fails: a later file that fails too (written meanwhile) says nothing, and nothing lands.
TEST(WholeOrNothing, FilesWrittenAtOnceSpeakInFileOrderUpToTheFirstFailure) {
  ScratchDir dir;
  add_board(dir);
  // Slow to write, so the small files after it are written while it is; its stray move leaves the
  // coordinate range only in the second column.
  dir.write("early.gbl", slow_copper_body() + "X2140000000Y0D02*\nM02*\n");
  dir.write("late.gtl", std::string(kCopperHead) + "X5000000Y5000000D02*\nX2140000001Y0D02*\nM02*\n");
  dir.write("panel_board.gtl", "an older panel\n");
  std::vector<std::string> before = dir.files();
  // Written in this order: board.gto (names the missing label character), board.gtl, board.gm1, early.gbl,
  // late.gtl, board-NPTH.drl.
  RunResult r = dir.run({"-grid", "2:1", "-label", "top:T\u2603", "late.gtl", "early.gbl", "board.gm1", "board.gtl",
                         "board.gto", "board-NPTH.drl"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "WARNING: The font has no character '\u2603' (U+2603); the label is drawn without it.\n"
            "ERROR: Coordinate out of range after shifting, statement 'X2140000000Y0D02*', file 'early.gbl'.\n"
            "Processing aborted\n");
  EXPECT_EQ(dir.files(), before);
  EXPECT_EQ(dir.read("panel_board.gtl"), "an older panel\n");
}

// A large panel: a copper layer of many flashes, so that the output pass takes a while.
void add_large_board(const ScratchDir& dir) {
  add_board(dir);
  std::string big = "%TF.FileFunction,Copper,L2,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\nD10*\n";
  for (int i = 0; i < 150000; ++i) {
    big += "X" + std::to_string(1000000 + (i % 480) * 100000) + "Y" + std::to_string(1000000 + (i / 480) * 65000) +
           "D03*\n";
  }
  big += "M02*\n";
  dir.write("big.gbl", big);
}

// A signal part way through the output pass removes what was written; the process ends by the signal.
TEST(WholeOrNothing, ASignalPartWayThroughRemovesTheUnfinishedPanel) {
  const struct {
    int number;
    const char* name;
  } signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& sig : signals) {
    ScratchDir dir;
    add_large_board(dir);
    dir.write("panel_board.gtl", "an older panel\n");
    std::vector<std::string> before = dir.files();
    int pid = dir.start({"-grid", "6:6", "board.gm1", "board.gtl", "big.gbl", "board-NPTH.drl"});
    ASSERT_GT(pid, 0);
    // Wait for the output pass to begin: its first temporary file appears.
    for (int i = 0; i < 30000 && !has_temporary_file(dir); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, sig.number);
    RunResult r = dir.wait(pid);
    ASSERT_EQ(r.signal_number, sig.number) << sig.name << " came too late? exit " << r.exit_code << "\n" << r.err;
    EXPECT_EQ(r.err, std::string("ERROR: Interrupted by ") + sig.name +
                         ": the unfinished panel files were removed, no existing file was changed.\n");
    EXPECT_EQ(dir.files(), before) << sig.name;
    EXPECT_EQ(dir.read("panel_board.gtl"), "an older panel\n") << sig.name;
  }
}

// A job file with one stray comma is reported as the broken JSON it is.
TEST(JobFile, ABrokenJobFileIsReportedAsJson) {
  ScratchDir dir;
  add_board(dir);
  dir.write("board.gbrjob",
            "{\n  \"Header\": {},\n  \"FilesAttributes\": [\n    {\"Path\": \"board.gm1\"},,\n"
            "    {\"Path\": \"board.gtl\"}\n  ]\n}\n");
  std::vector<std::string> before = dir.files();
  RunResult r = dir.run({"-grid", "2:1", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: File 'board.gbrjob' is not a valid job file: JSON error at line 4, column 27: expected a value "
            "(an object, an array, a string, a number, true, false or null), found ','.\n"
            "Processing aborted\n");
  EXPECT_EQ(dir.files(), before);
}

// The files of a job are read at once, but speak in the order of the list, up to the first that fails:
// the small failing file after a slow failing one is read meanwhile and must say nothing, nor must the
// entry after it, whose path leaves the folder.
TEST(JobFile, FilesReadAtOnceSpeakInListOrderUpToTheFirstFailure) {
  ScratchDir dir;
  add_board(dir);
  dir.write("slow.gbl", slow_copper_body() + "X99999999999Y0D02*\nM02*\n");
  dir.write("late.gtl", std::string(kCopperHead) + "X5000000Y88888888888D02*\nM02*\n");
  dir.write("board.gbrjob", R"({"Header": {}, "FilesAttributes": [{"Path": "board.gm1"}, {"Path": "slow.gbl"},
      {"Path": "late.gtl"}, {"Path": "../elsewhere.gtl"}]})");
  std::vector<std::string> before = dir.files();
  RunResult r = dir.run({"-grid", "2:1", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Number out of range in statement 'X99999999999Y0D02*', file 'slow.gbl'.\n"
            "Processing aborted\n");
  EXPECT_EQ(dir.files(), before);
}

// A job file in another folder: its files are read from there, the panel lands in the working directory,
// and a listed path that leaves the job's folder is refused.
TEST(JobFile, AJobFileInAnotherFolder) {
  const std::string job_start = "{\"Header\": {}, \"FilesAttributes\": [";
  {
    ScratchDir dir;
    add_board(dir, "gerbers/");
    dir.write("gerbers/board.gbrjob", job_start + R"({"Path": "board.gm1"}, {"Path": "board.gtl"},
        {"Path": "board-NPTH.drl", "FileFunction": "NonPlated,1,2,NPTH"}]})");
    RunResult r = dir.run({"-grid", "2:1", "gerbers/board.gbrjob"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"panel_board-NPTH.drl", "panel_board.gbrjob", "panel_board.gm1",
                                                     "panel_board.gtl"}));
    EXPECT_NE(dir.read("panel_board.gbrjob").find("\"Path\": \"panel_board.gtl\""), std::string::npos);

    // A run that ends before the output pass writes no panel job file either.
    for (const std::string& f : dir.files()) std::filesystem::remove(std::filesystem::path(dir.path()) / f);
    r = dir.run({"-grid", "0:2", "gerbers/board.gbrjob"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(dir.files().empty());
  }
  ScratchDir dir;
  add_board(dir, "gerbers/");
  dir.write("secret.gtl", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  for (const std::string& listed :
       {std::string("../secret.gtl"), dir.path() + "/secret.gtl", std::string("sub/../../secret.gtl")}) {
    dir.write("gerbers/board.gbrjob", job_start + R"({"Path": "board.gm1"}, {"Path": ")" + listed + "\"}]}");
    RunResult r = dir.run({"gerbers/board.gbrjob"});
    EXPECT_EQ(r.exit_code, 1) << listed;
    EXPECT_EQ(r.err, "ERROR: Job file 'gerbers/board.gbrjob' lists '" + listed +
                         "', which lies outside the job file's folder; it is not read.\nProcessing aborted\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"secret.gtl"});
  }
}

}  // namespace
}  // namespace kestrow_e2e
