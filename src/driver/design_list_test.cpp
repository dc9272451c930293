/*
 * Tests how design groups are read from the command line and from a panel file, how a design's
 * folders turn into its files, and how a lone design becomes the settings of an ordinary run. The
 * `read` helper parses arguments while capturing the reports, so each test can check the command
 * line, the settings and the exact error text together. `Scratch` gives the file tests a private
 * temporary folder of real files, removed again when the test ends. Error cases are table driven:
 * each row pairs an input with the one message it must produce.
 */
#include "driver/design_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/command_line.h"
#include "layers/report.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

// What one parse leaves behind: the parsed command line, the settings it filled in and every
// report text, so a test can check all three.
struct Read {
  CommandLine line;
  PanelSettings settings;
  std::string messages;
};

// The capture lasts only for the parse, so `messages` holds exactly what `read_command_line`
// reported.
Read read(const std::vector<std::string>& args) {
  Read r;
  ReportCapture capture(r.messages);
  r.line = read_command_line(args, r.settings);
  return r;
}

TEST(DesignOptions, GroupsTakeTheirFilesCopiesAndTurn) {
  // Options before the first "-design" are global; "-copies 2" follows a.gbrjob and so is its own;
  // "--design", "--rotate=90" and "--copies=3" show the double-dash and "=value" forms; "-rails 4"
  // inside a group stays global; "--" lets "-c.gtl" be read as a file name.
  Read r = read({"-spacing", "3", "-rotate", "180", "-design", "a.gbrjob", "-copies", "2", "--design", "b.gtl", "b.gbl",
                 "--rotate=90", "--copies=3", "-rails", "4", "-design", "--", "-c.gtl"});
  ASSERT_EQ(r.line.action, CommandAction::Panel) << r.messages;
  EXPECT_EQ(r.messages, "");
  // Every file went into a design's group, so the loose file list stays empty.
  EXPECT_TRUE(r.line.files.empty());
  const std::vector<Design>& d = r.line.designs.designs;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].files, Files{"a.gbrjob"});
  EXPECT_EQ(d[0].copies, 2);
  // Design 0 gave no "-rotate" of its own, so `design_rotation` below gives it the global 180.
  EXPECT_FALSE(d[0].rotation_given);
  EXPECT_EQ(d[1].files, (Files{"b.gtl", "b.gbl"}));
  EXPECT_EQ(d[1].copies, 3);
  EXPECT_EQ(d[1].rotation, 90);
  EXPECT_EQ(d[2].files, Files{"-c.gtl"});
  // A design without "-copies" gets one copy.
  EXPECT_EQ(d[2].copies, 1);
  // A "-rotate" before the first group is every design's turn unless it has its own; panel options stay global.
  EXPECT_EQ(design_rotation(d[0], r.settings), 180);
  EXPECT_EQ(design_rotation(d[1], r.settings), 90);
  // A single number sets the x field: "-spacing 3" gives 3.0, "-rails 4" gives 4.0.
  EXPECT_EQ(r.settings.spacing_x, 3.0);
  EXPECT_EQ(r.settings.rail_x, 4.0);
}

// Each command line must be refused with `CommandAction::Wrong` and produce exactly the one error
// line given.
TEST(DesignOptions, RefusedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"a.gtl", "-design", "b.gtl"},
       "ERROR: File 'a.gtl' comes before the first '-design': every file belongs to a design's group.\n"},
      {{"-copies", "2", "-design", "a.gtl"},
       "ERROR: Option '-copies' belongs to a design: give it after the design's '-design'.\n"},
      {{"-design", "a.gtl", "-copies", "0"},
       "ERROR: Numeric parameter required for option '-copies': '0' must be at least 1.\n"},
      {{"-design", "a.gtl", "-copies", "2.5"},
       "ERROR: Numeric parameter required for option '-copies': '2.5' is not a whole number.\n"},
      {{"-design", "a.gtl", "-rotate", "45"},
       "ERROR: Unknown angle (must be '0', '90', '180' or '270') for option '-rotate' of a design.\n"},
      {{"-design=a.gtl"},
       "ERROR: Option '-design' takes no value, not '-design=a.gtl': the design's files follow it.\n"},
      {{"-design", "-design", "a.gtl"}, "ERROR: Design 1 ('-design') names no file.\n"},
      {{"-grid", "2:2", "-design", "a.gtl", "-copies", "2"},
       "ERROR: Options '-copies' and '-grid' cannot be given together: the copies are laid out in rows.\n"},
      {{"-panel-file", "p.json", "-design", "a.gtl"},
       "ERROR: A panel file names the designs itself: no '-design' and no file beside '-panel-file'.\n"},
      {{"-panel-file", "p.json", "a.gtl"},
       "ERROR: A panel file names the designs itself: no '-design' and no file beside '-panel-file'.\n"},
      {{"-panel-file"}, "ERROR: Missing value for option '-panel-file'.\n"},
  };
  // The first argument is streamed into the failure message, so a failing row can be told from the
  // others.
  for (const Case& c : cases) {
    Read r = read(c.args);
    EXPECT_EQ(r.line.action, CommandAction::Wrong) << c.args[0];
    EXPECT_EQ(r.messages, c.message) << c.args[0];
  }
}

// A scratch folder for panel files and design folders.
struct Scratch {
  fs::path path;
  Scratch() {
    // The process id keeps test runs in separate processes apart; clearing first drops anything an
    // earlier run with the same id left behind.
    path = fs::temp_directory_path() / ("designs_test_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() { fs::remove_all(path); }
  // Creates the parent folders first, so names such as "order/panel.json" work, and returns the
  // full path for the reader.
  std::string write(const std::string& name, const std::string& text) const {
    fs::create_directories((path / name).parent_path());
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

TEST(PanelFile, GivesTheDesignsTheCommandLineWould) {
  Scratch dir;
  // The text has a leading "//" comment and a comma after the last design, both of which must be
  // accepted; relative names resolve against the panel file's own folder, while "/abs/b.gbl" stays
  // as it is.
  const std::string file = dir.write("order/panel.json",
                                     "// kept with the order\n"
                                     "{\"designs\": [\n"
                                     "  {\"files\": \"a/a.gbrjob\", \"copies\": 2},\n"
                                     "  {\"files\": [\"b.gtl\", \"/abs/b.gbl\"], \"copies\": 3, \"rotate\": 90},\n"
                                     "]}\n");
  std::string messages;
  ReportCapture capture(messages);
  std::optional<std::vector<Design>> designs = read_panel_file(file);
  ASSERT_TRUE(designs) << messages;
  ASSERT_EQ(designs->size(), 2u);
  const std::string folder = (dir.path / "order").string();
  EXPECT_EQ((*designs)[0].files, Files{folder + "/a/a.gbrjob"});
  EXPECT_EQ((*designs)[0].copies, 2);
  EXPECT_FALSE((*designs)[0].rotation_given);
  EXPECT_EQ((*designs)[1].files, (Files{folder + "/b.gtl", "/abs/b.gbl"}));
  EXPECT_EQ((*designs)[1].copies, 3);
  EXPECT_EQ((*designs)[1].rotation, 90);
}

TEST(PanelFile, WhatIsWrongIsNamed) {
  Scratch dir;
  struct Case {
    std::string text;
    std::string message;  // after "ERROR: Panel file '<path>'"
  };
  const Case cases[] = {
      {"{\"designs\": [",
       " is not valid JSON: error at line 1, column 14: expected a value (an object, an array, a string, a number, "
       "true, false or null)."},
      {"{\"boards\": []}", " has no \"designs\" list."},
      {"{\"designs\": [{\"files\": \"a\"}], \"grid\": 2}", " has an unknown member 'grid' (known: designs)."},
      {"{\"designs\": [{\"files\": \"a\", \"copy\": 2}]}",
       ": design 1 has an unknown member 'copy' (known: files, copies, rotate)."},
      {"{\"designs\": [{\"copies\": 2}]}", ": design 1 needs \"files\": a job file, a folder or a list of files."},
      {"{\"designs\": [{\"files\": [\"a\", 3]}]}", ": file 2 of design 1 is not a text."},
      {"{\"designs\": [{\"files\": \"a\"}, {\"files\": \"b\", \"copies\": 1.5}]}",
       ": \"copies\" of design 2 must be a whole number from 1 to 100000."},
      {"{\"designs\": [{\"files\": \"a\", \"rotate\": 45}]}", ": \"rotate\" of design 1 must be 0, 90, 180 or 270."},
      {"[1]", " has no \"designs\" list."},
  };
  // Every case rewrites the same "p.json", so the expected path is the same each time.
  for (const Case& c : cases) {
    const std::string file = dir.write("p.json", c.text);
    std::string messages;
    {
      // The capture is scoped so that it ends before `messages` is compared.
      ReportCapture capture(messages);
      EXPECT_FALSE(read_panel_file(file)) << c.text;
    }
    EXPECT_EQ(messages, "ERROR: Panel file '" + file + "'" + c.message + "\n") << c.text;
  }
}

// "job" holds a job file beside a layer and stands for the job file alone; "plain" has none and
// gives its files in name order (a.gtl before b.gbl) without ".hidden"; "loose.gto" is not a
// folder and passes through unchanged.
TEST(DesignFiles, AFolderStandsForItsJobFileOrElseItsFiles) {
  Scratch dir;
  dir.write("job/x.gtl", "");
  const std::string job = dir.write("job/x.gbrjob", "{}");
  const std::string gbl = dir.write("plain/b.gbl", "");
  const std::string gtl = dir.write("plain/a.gtl", "");
  dir.write("plain/.hidden", "");
  dir.write("two/a.gbrjob", "");
  dir.write("two/b.GBRJOB", "");
  fs::create_directories(dir.path / "empty");
  const std::string p = dir.path.string();
  Design design;
  design.files = {p + "/job", p + "/plain", "loose.gto"};
  std::string messages;
  ReportCapture capture(messages);
  EXPECT_EQ(design_files(design), (Files{job, gtl, gbl, "loose.gto"}));
  design.files = {p + "/two"};
  // "two" holds a.gbrjob and b.GBRJOB: the upper-case extension still counts, so the folder holds
  // two job files and is refused.
  EXPECT_FALSE(design_files(design));
  design.files = {p + "/empty"};
  EXPECT_FALSE(design_files(design));
  // Both refusals report into the same capture, in the order they were asked.
  EXPECT_EQ(messages, "ERROR: Folder '" + p + "/two' holds 2 job files ('" + p + "/two/a.gbrjob', '" + p +
                          "/two/b.GBRJOB'): name the design's job file instead.\nERROR: Folder '" + p +
                          "/empty' holds no file.\n");
}

// Four copies of one design become a grid of 4 columns by 1 row, marked as given; the design's
// turn of 270 becomes the panel's turn.
TEST(SingleDesign, IsTheRunOfOneBoardWithItsCopiesInARow) {
  PanelSettings settings;
  Design design;
  design.files = {"a.gbrjob"};
  design.copies = 4;
  design.copies_given = true;
  design.rotation = 270;
  design.rotation_given = true;
  Files files;
  ASSERT_TRUE(apply_single_design(design, settings, files));
  EXPECT_EQ(files, Files{"a.gbrjob"});
  EXPECT_EQ(settings.columns, 4);
  EXPECT_EQ(settings.rows, 1);
  EXPECT_TRUE(settings.grid_given);
  EXPECT_EQ(settings.rotation, 270);
  EXPECT_TRUE(settings.rotation_given);
}

}  // namespace
}  // namespace kestrow
