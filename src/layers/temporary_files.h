#pragma once
// The temporary files of a run, kept in a fixed table so that a signal handler and the exit hooks can
// remove them without allocating, and the handling of whatever ends a run from outside: the signals, a
// full memory, a failure no code expected.

#include <cstddef>
#include <cstdio>
#include <string>

namespace kestrow {

/// How many temporary files a run may hold at once.
constexpr size_t kMaxTemporaryFiles = 1024;

/// Creates a new, empty file in the working directory under a name no other file has (created
/// exclusively, so an existing file is never opened), opens it for binary writing and records its name
/// for removal. Nullptr, with errno telling why, when no file can be made or the table is full.
std::FILE* create_temporary_file(std::string& name);

/// A name "kestrow-<pid>-<n>.<extension>" not given out before by this process (no file is made).
std::string next_temporary_name(const char* extension);

/// Forgets a recorded temporary file (it was renamed into place or removed).
void forget_temporary_file(const std::string& name);

/// Removes every recorded temporary file and forgets it. Only async-signal-safe calls.
void remove_temporary_files();

/// Says that every output of the run is in place: from now on a signal, a full memory or an unexpected
/// failure is reported as coming after a complete panel, and a late signal no longer ends the run.
void mark_outputs_committed();

/// While an object lives (a whole run), SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary files,
/// print one message and end the process by the signal's default action (so the exit status tells which
/// signal it was); after mark_outputs_committed() they only print a warning. A signal the process ignores
/// stays ignored. SIGXFSZ is ignored, so that a write past the file size limit fails with its cause like
/// any other failed write. An exception nobody catches (a full memory) removes the temporary files,
/// prints one message and ends the process with exit code 1.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

/// While an object lives, SIGINT, SIGTERM, SIGHUP and SIGPIPE are held back; they arrive when it goes away.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

}  // namespace kestrow
