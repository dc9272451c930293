#pragma once
// The temporary files of a run, kept in a fixed table so that a signal handler and the exit hooks can
// remove them without allocating, and the handling of the signals that end a run from outside.

#include <cstddef>
#include <cstdio>
#include <string>

namespace kestrow {

/// How many temporary files a run may hold at once.
constexpr size_t kMaxTemporaryFiles = 1024;

/// Creates a new, empty file in the working directory under a name no other file has (created
/// exclusively, so an existing file is never opened), opens it for binary writing and records its name
/// for removal. Nullptr when no file can be made or the table is full.
std::FILE* create_temporary_file(std::string& name);

/// Forgets a recorded temporary file (it was renamed into place or removed).
void forget_temporary_file(const std::string& name);

/// Removes every recorded temporary file and forgets it. Only async-signal-safe calls.
void remove_temporary_files();

/// While an object lives, SIGINT, SIGTERM and SIGHUP remove the temporary files, print one message and
/// end the process by the signal's default action (so the exit status tells which signal it was). A
/// signal the process ignores stays ignored.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

/// While an object lives, SIGINT, SIGTERM and SIGHUP are held back; they arrive when it goes away.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

}  // namespace kestrow
