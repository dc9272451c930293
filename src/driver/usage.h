#pragma once

namespace kestrow {

/// Shows the banner (only when `exit_code` is 0), a blank line and the usage text on stderr, then ends
/// the process with `exit_code`.
[[noreturn]] void show_usage(int exit_code);

/// "-h", "--help": the banner, a blank line and the usage text on stdout; ends the process with 0.
[[noreturn]] void show_help();

/// "-v", "--version": "kestrow <version>" on stdout; ends the process with 0.
[[noreturn]] void show_version();

/// The usage text, exactly as shown.
extern const char* const kUsageText;

}  // namespace kestrow
