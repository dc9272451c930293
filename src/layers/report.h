#pragma once
// The one message reporter: every text the tool shows goes through report().

#include <string>

namespace kestrow {

/// How serious a message is; decides its stream, its prefix and whether the run ends.
enum Severity { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

/// Formats a printf-style message and writes it: information to stdout without prefix, warnings with
/// "WARNING: " and errors with "ERROR: " to stderr, each ended by "\n". A fatal message then writes
/// "Program aborted\n" to stderr and ends the process with exit code 1.
void report(Severity severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Writes "Processing aborted\n" to stderr; the caller then ends the run with exit code 1.
void report_processing_aborted();

/// For tests: while a capture is set, report() appends "<prefix><message>\n" to it instead of writing to the
/// console (information messages get the prefix "INFO: " there so a test can tell the streams apart).
/// Fatal messages still end the process. Pass nullptr to stop capturing.
void set_report_capture(std::string* capture);

}  // namespace kestrow
