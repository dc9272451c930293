/*
 * Reads the argument list once, front to back: each dash argument is offered first to the design
 * options and then to the general ones, while plain arguments join the current design's group or
 * the loose file list. Refusals are only noted during the loop, so every one is reported.
 * Afterwards the design request is checked, and the action ranks a refusal over help and help over
 * version.
 */
#include "driver/command_line.h"

#include "driver/options.h"
#include "layers/report.h"

namespace kestrow {

CommandLine read_command_line(const std::vector<std::string>& args, PanelSettings& settings) {
  CommandLine line;
  bool wrong = false;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended) {
      if (!take_design_file(arg, line.designs)) line.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg.starts_with('@')) {
      report(Error, "Unknown response file '%s'.", arg.c_str() + 1);
      wrong = true;
    } else if (arg.starts_with('-')) {
      std::optional<OptionResult> design = handle_design_option(args, i, line.designs);
      // A design option's result wins; only when it is no design option does handle_option read
      // it.
      switch (design ? *design : handle_option(settings, args, i)) {
        case OptionResult::Done: break;
        case OptionResult::Wrong: wrong = true; break;
        case OptionResult::ShowUsage: help = true; break;
        case OptionResult::ShowVersion: version = true; break;
        case OptionResult::UnknownOption: line.action = CommandAction::UnknownOption; return line;
      }
    } else if (!take_design_file(arg, line.designs)) {
      line.files.push_back(arg);
    }
  }
  // The design checks are skipped once something was refused.
  if (!wrong && !check_design_request(line.designs, line.files, settings)) wrong = true;
  if (wrong) {
    line.action = CommandAction::Wrong;
  } else if (help) {
    line.action = CommandAction::Help;
  } else if (version) {
    line.action = CommandAction::Version;
  }
  return line;
}

}  // namespace kestrow
