#pragma once
// Reading the options of the command line into PanelSettings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/settings.h"

namespace kestrow {

/// What the run does after one option has been read.
enum class OptionResult {
  Done,          // the option was read; go on
  Wrong,         // the value was refused (reported): the command line is wrong
  ShowUsage,     // "-?", "-h", "-help" (and with two dashes): the usage
  ShowVersion,   // "-v", "-version" (and with two dashes): the version
  UnknownOption  // reported; usage without banner
};

/// Reads the option at args[index] (which begins with "-"; "--name" answers as "-name" does); a value in
/// the next argument is consumed by moving `index` on to it. Messages name the option as written.
OptionResult handle_option(PanelSettings& settings, const std::vector<std::string>& args, size_t& index);

/// Reads an edge word ("bottom", "top", "left", "right", followed by ":" or the end) at `pos` of `text`
/// and moves `pos` past it. An empty text or ":" gives `default_edge` without moving; anything else is
/// reported and gives Edge::None.
Edge parse_edge(std::string_view text, size_t& pos, Edge default_edge, std::string_view option_text);

/// The override that "-layer <file>=<keyword>" stands for, or nothing when the keyword is unknown or the
/// file name empty. Keywords are read in any letter case.
std::optional<LayerOverride> layer_override_of(std::string_view file, std::string_view keyword);

/// Records an override; a later one for the same file (ignoring letter case) replaces the earlier.
void add_layer_override(PanelSettings& settings, const LayerOverride& layer);

/// The "-layer" keywords, separated by ", ", for messages.
std::string layer_keyword_list();

}  // namespace kestrow
