#pragma once
// The one message reporter: every text the tool shows goes through report().

#include <cstddef>
#include <string>
#include <vector>

namespace kestrow {

/// How serious a message is; decides its stream, its prefix and whether the run ends.
enum Severity { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

/// Formats a printf-style message and writes it: information to stdout without prefix, warnings with
/// "WARNING: " and errors with "ERROR: " to stderr, each ended by "\n". A fatal message then writes
/// "Program aborted\n" to stderr and ends the process with exit code 1.
void report(Severity severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// How many error messages have been shown so far (held ones count once they are shown), and on a thread
/// whose messages are held, those it holds: the work it does sees its own errors. An error means the run
/// fails: the driver ends it before anything is committed when this is not 0.
size_t errors_reported();

/// Writes "Processing aborted\n" to stderr; the caller then ends the run with exit code 1. On a thread
/// whose messages are held, it is held with them, in its place.
void report_processing_aborted();

/// For tests: while one lives, report() appends "<prefix><message>\n" to the text it was given instead of
/// writing to the console (information messages get the prefix "INFO: " there so a test can tell the
/// streams apart). Captures nest: when one ends, the one in force before it takes over again. Fatal
/// messages still end the process.
class ReportCapture {
 public:
  explicit ReportCapture(std::string& into);
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

 private:
  std::string* previous_;
};

/// One message held back instead of shown.
struct HeldMessage {
  Severity severity = Info;
  std::string text;      // formatted, without prefix and line end
  bool aborted = false;  // report_processing_aborted()'s line instead
};

/// Messages reported on a thread that writes part of the output while others run: shown later, on the main
/// thread, in the order a run doing one thing after another would have shown them.
struct HeldMessages {
  std::vector<HeldMessage> messages;

  /// Whether showing them ends the process.
  bool has_fatal() const;
};

/// While set on the calling thread, report() appends to `held` instead of showing anything. A fatal message
/// is held too and does NOT end the process there, so work that runs held must not count on report(Fatal)
/// not returning. Pass nullptr to show messages again. Each thread has its own setting.
void hold_messages(HeldMessages* held);

/// Shows held messages as report() would have shown them, in order; a held fatal message ends the process
/// after the messages before it. On a thread whose own messages are held, they are held with them instead.
void show_held_messages(const HeldMessages& held);

}  // namespace kestrow
