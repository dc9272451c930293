#pragma once
// Runs the built kestrow binary in a scratch directory and collects what it did.

#include <string>
#include <vector>

#include "support/crlf_lines.h"

namespace kestrow_e2e {

/// What one run of the binary left behind.
struct RunResult {
  int exit_code = -1;     // -1 when it did not exit by itself
  int signal_number = 0;  // the signal that ended it, or 0
  std::string out;        // standard output
  std::string err;        // standard error
};

/// A fresh scratch directory, removed when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  /// Copies a fixture file (relative to the fixtures folder) into the directory under `name`.
  void copy_fixture(const std::string& fixture, const std::string& name) const;
  /// Writes a file into the directory.
  void write(const std::string& name, const std::string& bytes) const;
  /// Reads a file of the directory ("" when it is missing).
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  /// Runs the binary with `args` in this directory.
  RunResult run(const std::vector<std::string>& args) const;
  /// Runs the binary through the shell after `shell_setup` (for example limits set with "ulimit").
  RunResult run_after(const std::string& shell_setup, const std::vector<std::string>& args) const;
  /// Starts the binary with `args` in this directory without waiting; its process id.
  int start(const std::vector<std::string>& args) const;
  /// Waits for a started binary to end.
  RunResult wait(int pid) const;
  /// The names of the directory's files (not in subdirectories), sorted.
  std::vector<std::string> files() const;

 private:
  std::string path_;
};

using kestrow::crlf_lines;

}  // namespace kestrow_e2e
