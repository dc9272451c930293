#pragma once
// The process arguments with response files expanded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow {

/// Expands the process arguments (without the program's own name): each "@name" that names an existing
/// file is replaced by the tokens of that response file; every other argument is kept as it is, and so is
/// every argument after a "--" (given or read from a response file). A response file that exists but
/// cannot be read is reported and sets `unreadable`. Nothing when the arguments yield no argument at all
/// (every one was a response file holding none).
std::optional<std::vector<std::string>> expand_arguments(int argc, const char* const* argv, bool& unreadable);

/// The tokens of a response file's text: lines are read in chunks of at most 511 characters, blank and
/// "#" lines are skipped, a token is a quoted text (backslash escapes a quote or a backslash and stays in
/// the token) or a run of characters above code 32.
std::vector<std::string> response_file_tokens(std::string_view text);

}  // namespace kestrow
