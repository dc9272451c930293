#pragma once

namespace kestrow {

/// Shows the banner (unless `exit_code` is 1), a blank line and the usage text on stderr, then ends the
/// process with `exit_code`.
[[noreturn]] void show_usage(int exit_code);

/// The usage text, exactly as shown.
extern const char* const kUsageText;

}  // namespace kestrow
