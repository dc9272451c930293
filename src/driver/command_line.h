#pragma once
// The whole command line read before any file is: every option into the settings, the file names kept.

#include <string>
#include <vector>

#include "driver/design_list.h"
#include "panel/settings.h"

namespace kestrow {

/// What the command line asks the run to do.
enum class CommandAction {
  Panel,          // panelize the files
  Help,           // show the usage
  Version,        // show the version
  Wrong,          // a value, response file or other argument was refused (reported)
  UnknownOption,  // an option nobody knows (reported); nothing after it was read
};

/// The command line as read.
struct CommandLine {
  CommandAction action = CommandAction::Panel;
  std::vector<std::string> files;  // the input files outside any design's group, in the order given
  DesignRequest designs;           // the "-design" groups or the panel file
};

/// Reads every option of `args` (response files already expanded) into `settings` and collects the other
/// arguments as file names. "--" ends the options: every argument after it is a file name, even one that
/// begins with "-" or "@". An "@name" before it that is still in the list names no response file and is
/// reported. Every refused value is reported, so one run names them all; a refused value outweighs a
/// request for the usage or the version. Reading stops at an unknown option.
CommandLine read_command_line(const std::vector<std::string>& args, PanelSettings& settings);

}  // namespace kestrow
