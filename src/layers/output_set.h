#pragma once
// The outputs of one run, written whole or not at all: each is written under a temporary name in the
// working directory, and only when every one of them is complete are they renamed to their own names.

#include <string>
#include <string_view>
#include <vector>

#include "layers/output_file.h"
#include "layers/temporary_files.h"

namespace kestrow {

/// The message for an output that could not be written: "Failure writing file '<name>': <cause>", with
/// the working folder named when it is the cause (`error` is an errno value: it could not be created or
/// renamed there, its disk is full or read-only).
std::string write_failure(const std::string& name, int error);

/// The files a run writes. Until commit() no existing file is touched; a set that is not committed
/// removes its temporary files when it goes away (and so does an exit, a fatal message or a signal).
class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  /// Opens `out` on a new temporary file that becomes `name` at the commit; false when none can be made
  /// (error() tells why).
  bool open(OutputFile& out, const std::string& name);
  /// One output whose bytes are already complete in memory; false when it cannot be written (error()
  /// tells why).
  bool write(const std::string& name, std::string_view bytes);
  /// The errno value of the last open() or write() that failed.
  int error() const { return error_; }

  /// Puts every output in place under its name, all or none, with the interrupting signals held back.
  /// Every output must have been closed without error before. First every name is checked (a folder in
  /// its place, a file the run read, a name the folder cannot hold: nothing is changed then); each file
  /// it replaces is kept under a temporary name until the last rename has succeeded, and when a rename
  /// fails every name already renamed gets its former file back (or loses the new one). False, with
  /// `message` saying what failed and what is on disk, when the panel is not in place.
  bool commit(std::string& message);
  /// Removes every temporary file not yet renamed.
  void discard();

  /// One output: its temporary name, the name it gets and, while the commit runs, where the file it
  /// replaces is kept.
  struct Entry {
    std::string temporary;
    std::string name;
    std::string backup;   // empty when no file has the name
    bool linked = false;  // the backup is a second link to the file (else the file is moved there)
    bool moved = false;   // the file was moved to the backup
    bool placed = false;  // the output has its name
  };
  /// The outputs not yet renamed, in the order they were opened (for packing them into one archive).
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  bool check_targets(std::string& message);
  bool keep_replaced_files(std::string& message);
  void put_back(size_t failed, std::string& unrestored);
  std::vector<Entry> entries_;
  int error_ = 0;
};

}  // namespace kestrow
