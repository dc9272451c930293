// The command line as people type it: help and version, two dashes, "--", exit codes, refused values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

#define VERSION_TEXT_OF(v) #v
#define VERSION_TEXT(v) VERSION_TEXT_OF(v)
// The version the build was given, as CMakeLists.txt writes it.
const std::string kVersion = VERSION_TEXT(KESTROW_VERSION);

const std::vector<std::string> kBoardFiles = {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"};

void add_board(const ScratchDir& dir) {
  for (const std::string& f : kBoardFiles) dir.copy_fixture("board50x30/" + f, f);
}

std::vector<std::string> with_board(std::vector<std::string> options) {
  options.insert(options.end(), kBoardFiles.begin(), kBoardFiles.end());
  return options;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(CommandLine, HelpInEverySpellingGoesToStandardOutput) {
  for (const char* help : {"-h", "-help", "--help", "-?"}) {
    SCOPED_TRACE(help);
    ScratchDir dir;
    add_board(dir);
    const std::vector<std::string> before = dir.files();
    // Nothing is loaded: the missing file is never looked for.
    RunResult r = dir.run({"board.gm1", help, "-grid", "2:2", "missing.gtl"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(starts_with(
        r.out, "\nKestrow Gerber files and Excellon drill files by step-and-repeat.\nVersion: " + kVersion + "\n"))
        << r.out;
    EXPECT_NE(r.out.find("\n\nUsage: kestrow [options] [fileset] [@response-file]\n"), std::string::npos);
    EXPECT_NE(r.out.find("-v, --version           Shows the version.\n"), std::string::npos);
    EXPECT_NE(r.out.find("missing response file); 128+n ended by signal n.\n"), std::string::npos);
    EXPECT_EQ(dir.files(), before);
  }
}

TEST(CommandLine, TheUsageTellsTheTruth) {
  ScratchDir dir;
  RunResult r = dir.run({"--help"});
  EXPECT_EQ(r.out.find("mouse-bytes"), std::string::npos);
  EXPECT_NE(r.out.find("drill size for mouse-bites"), std::string::npos);
  EXPECT_NE(r.out.find("The edge defaults to bottom;"), std::string::npos);
  EXPECT_EQ(r.out.find('`'), std::string::npos);
}

TEST(CommandLine, VersionInEverySpelling) {
  for (const char* version : {"-v", "-version", "--version"}) {
    ScratchDir dir;
    RunResult r = dir.run({version});
    EXPECT_EQ(r.exit_code, 0) << version;
    EXPECT_EQ(r.out, "kestrow " + kVersion + "\n") << version;
    EXPECT_EQ(r.err, "") << version;
  }
}

// Every option answers to two dashes as well, with its value after a blank or "=": the panel is the same.
TEST(CommandLine, TwoDashesMakeTheSamePanel) {
  ScratchDir single;
  add_board(single);
  RunResult expected = single.run(with_board({"-grid", "3:2", "-rails", "6:4", "-label", "top:Rev_B", "-tab", "x:20"}));
  ASSERT_EQ(expected.exit_code, 0) << expected.err;
  ScratchDir doubled;
  add_board(doubled);
  RunResult r = doubled.run(with_board({"--grid", "3:2", "--rails=6:4", "--label=top:Rev_B", "--tab", "x:20"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err);
  EXPECT_EQ(doubled.files(), single.files());
  for (const std::string& f : kBoardFiles) EXPECT_EQ(doubled.read("panel_" + f), single.read("panel_" + f)) << f;
}

// After "--" an argument that begins with "-" or "@" is a file name.
TEST(CommandLine, DoubleDashEndsTheOptions) {
  ScratchDir dir;
  add_board(dir);
  dir.copy_fixture("board50x30/board.gtl", "-top.gtl");
  dir.copy_fixture("board50x30/board.gto", "@legend.gto");
  RunResult r = dir.run({"-grid", "2:1", "board.gm1", "board-NPTH.drl", "--", "-top.gtl", "@legend.gto"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(starts_with(dir.read("panel_-top.gtl"), "%TF.FileFunction,Copper,L1,Top*%\r\n"));
  EXPECT_TRUE(dir.exists("panel_@legend.gto"));

  // Without it, the same name is an option nobody knows.
  r = dir.run({"-grid", "2:1", "board.gm1", "board-NPTH.drl", "-top.gtl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(starts_with(r.err, "ERROR: Unknown option '-top.gtl'.\n")) << r.err;
}

// Each exit code: 0 the panel was written, 1 the run was refused, 2 the command line is wrong. (Ended by
// signal n, the process dies of that signal, 128+n to a shell: see the WholeOrNothing tests.)
TEST(CommandLine, ExitCodes) {
  ScratchDir dir;
  add_board(dir);
  EXPECT_EQ(dir.run(with_board({"-grid", "2:1"})).exit_code, 0);
  EXPECT_EQ(dir.run(with_board({"-grid", "2:1", "missing.gtl"})).exit_code, 1);
  EXPECT_EQ(dir.run(with_board({"-grid", "2:1", "--nonsense"})).exit_code, 2);
  EXPECT_EQ(dir.run(with_board({"-grid", "2:x"})).exit_code, 2);
}

// A value that is not plainly what the option takes ends the run before any file is read, with the value
// named; nothing is written. Each of these was once taken for some other value, and a panel written.
TEST(CommandLine, RefusedValuesEndTheRunWithTheValueNamed) {
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const std::string numeric = "ERROR: Numeric parameter required for option '-";
  const Case cases[] = {
      {{"-spacing", "-30"}, numeric + "spacing': '-30' is negative.\n"},
      {{"-grid", "3.7:2"}, numeric + "grid': '3.7' is not a whole number.\n"},
      {{"-grid", "1e3:2"}, numeric + "grid': '1e3' is not a whole number.\n"},
      {{"-grid", "99999999999:1"}, numeric + "grid': '99999999999' is too large (at most 2147483647).\n"},
      {{"-spacing", "0x10"}, numeric + "spacing': '0x10' is not a decimal number.\n"},
      {{"-rails", "5:nan"}, numeric + "rails': 'nan' is not a decimal number.\n"},
      {{"--drill=inf"}, numeric + "-drill=inf': 'inf' is not a decimal number.\n"},
      {{"-drill", "0"}, numeric + "drill': '0' must be more than 0 mm.\n"},
      {{"-fix", "placeAll:8"}, numeric + "fix': '8' must be more than 10 mm.\n"},
      {{"-label", "middle:Rev_B"},
       "ERROR: Incorrect edge for option '-label'.\nERROR: Empty text for option '-label'.\n"},
      {{"-vcut", "z"}, "ERROR: Unknown V-cut axes (must be 'x', 'y' or 'xy') for option '-vcut'.\n"},
      // Every refused value is named in one run.
      {{"-tabwidth", "-2", "-tooling", "abc"},
       numeric + "tabwidth': '-2' is negative.\n" + numeric + "tooling': 'abc' is not a decimal number.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options.back());
    ScratchDir dir;
    add_board(dir);
    dir.write("panel_board.gtl", "an older panel\n");
    const std::vector<std::string> before = dir.files();
    // The missing file shows that no file is read once the command line is known to be wrong.
    std::vector<std::string> args = with_board(c.options);
    args.push_back("missing.gtl");
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.files(), before);
    EXPECT_EQ(dir.read("panel_board.gtl"), "an older panel\n");
  }
}

// A label is drawn whole or the panel is not written: never cut short, never run off its rail.
TEST(CommandLine, ALabelLongerThanItsRailIsRefusedAndALongOneIsNotCut) {
  const std::string long_text(120, 'E');
  ScratchDir dir;
  add_board(dir);
  const std::vector<std::string> before = dir.files();
  RunResult r = dir.run(with_board({"-label", "bottom:" + long_text}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(starts_with(r.err, "ERROR: The label is ")) << r.err;
  EXPECT_NE(r.err.find(" mm long, longer than its bottom rail of 64.00 mm; shorten the text.\nProcessing aborted\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.files(), before);

  // On a panel wide enough the whole text is drawn: more than its first 99 characters.
  r = dir.run(with_board({"-grid", "8:1", "-label", "bottom:" + long_text}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string whole = dir.read("panel_board.gto");
  r = dir.run(with_board({"-grid", "8:1", "-label", "bottom:" + long_text.substr(0, 99)}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(whole.size(), dir.read("panel_board.gto").size());
}

}  // namespace
}  // namespace kestrow_e2e
