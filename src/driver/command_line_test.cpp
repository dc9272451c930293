/*
 * Tests read_command_line through a helper that gathers every reported message into one string, so
 * each case checks both the chosen action and the exact error text. One test traces options mixed
 * among files and what "--" does; the other walks a table of argument lists whose expected actions
 * show the ranking of refusal, help, version and unknown option.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "layers/report.h"

namespace kestrow {
namespace {

struct Read {
  CommandLine line;
  PanelSettings settings;
  std::string messages;
};

Read read(const std::vector<std::string>& args) {
  Read r;
  // Messages reported during the call are expected in r.messages, which the cases compare whole.
  ReportCapture capture(r.messages);
  r.line = read_command_line(args, r.settings);
  return r;
}

using Files = std::vector<std::string>;

TEST(CommandLine, OptionsAnywhereFilesInOrderAndDoubleDashEndsTheOptions) {
  // After the first "--", the second "--", "-odd.gtl", "@kept.gtl" and "-grid" are all file names,
  // and "--rails=0" given between two files still sets the option.
  Read r = read({"a.gtl", "--grid", "3:2", "b.gbl", "--rails=0", "--", "-odd.gtl", "@kept.gtl", "--", "-grid"});
  EXPECT_EQ(r.line.action, CommandAction::Panel);
  EXPECT_EQ(r.line.files, (Files{"a.gtl", "b.gbl", "-odd.gtl", "@kept.gtl", "--", "-grid"}));
  EXPECT_EQ(r.settings.columns, 3);
  EXPECT_EQ(r.settings.rows, 2);
  EXPECT_EQ(r.settings.rail_x, 0.0);
  EXPECT_EQ(r.messages, "");
}

TEST(CommandLine, WhatTheRunDoes) {
  struct Case {
    std::vector<std::string> args;
    CommandAction action;
    std::string messages;
  };
  // The refused case and the unknown-option case both start with this message: a refusal before an
  // unknown option is still reported.
  const std::string bad_grid = "ERROR: Numeric parameter required for option '-grid': '3.7' is not a whole number.\n";
  const Case cases[] = {
      {{"-h"}, CommandAction::Help, ""},
      {{"a.gtl", "--help", "-grid", "2:2"}, CommandAction::Help, ""},
      {{"-v"}, CommandAction::Version, ""},
      {{"--version"}, CommandAction::Version, ""},
      {{"-version", "-help"}, CommandAction::Help, ""},
      // Every refused value is named, and outweighs a request for help.
      {{"-grid", "3.7:2", "-h", "-spacing=-1"},
       CommandAction::Wrong,
       bad_grid + "ERROR: Numeric parameter required for option '-spacing=-1': '-1' is negative.\n"},
      {{"@missing.rsp", "a.gtl"}, CommandAction::Wrong, "ERROR: Unknown response file 'missing.rsp'.\n"},
      {{"-grid"}, CommandAction::Wrong, "ERROR: Missing value for option '-grid'.\n"},
      // Nothing after an unknown option is read: its value could be taken for a file.
      {{"-grid", "3.7", "--bogus", "-grid", "x"},
       CommandAction::UnknownOption,
       bad_grid + "ERROR: Unknown option '--bogus'.\n"},
      {{"-"}, CommandAction::UnknownOption, "ERROR: Unknown option '-'.\n"},
      {{"---grid", "2"}, CommandAction::UnknownOption, "ERROR: Unknown option '---grid'.\n"},
  };
  for (const Case& c : cases) {
    Read r = read(c.args);
    // The first argument is streamed with a failure to help tell which case failed.
    EXPECT_EQ(r.line.action, c.action) << c.args[0];
    EXPECT_EQ(r.messages, c.messages) << c.args[0];
  }
}

}  // namespace
}  // namespace kestrow
