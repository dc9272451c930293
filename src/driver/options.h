#pragma once
// Reading the options of the command line into PanelSettings.

#include <string>
#include <string_view>
#include <vector>

#include "driver/settings.h"

namespace kestrow {

/// What the run does after one option has been read.
enum class OptionResult {
  Done,          // the option was read (possibly with reported problems); go on
  ShowUsage,     // "-?", "-h", "-help": banner and usage, exit code 0
  UnknownOption  // reported; usage without banner, exit code 1
};

/// Reads the option at args[index] (which begins with "-"); a value in the next argument is consumed by
/// moving `index` on to it.
OptionResult handle_option(PanelSettings& settings, const std::vector<std::string>& args, size_t& index);

/// Reads an edge word ("bottom", "top", "left", "right", followed by ":" or the end) at `pos` of `text`
/// and moves `pos` past it. An empty text or ":" gives `default_edge` without moving; anything else is
/// reported and gives EdgeNone.
int parse_edge(std::string_view text, size_t& pos, int default_edge, std::string_view option_text);

/// Reports when `value` does not begin with a digit; the value is read all the same.
void check_numeric(std::string_view value, std::string_view option_text);

}  // namespace kestrow
