#pragma once
// The outputs of one run, written whole or not at all: each is written under a temporary name in the
// working directory, and only when every one of them is complete are they renamed to their own names.

#include <string>
#include <string_view>
#include <vector>

#include "layers/output_file.h"
#include "layers/temporary_files.h"

namespace kestrow {

/// The files a run writes. Until commit() no existing file is touched; a set that is not committed
/// removes its temporary files when it goes away (and so does an exit, a fatal message or a signal).
class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  /// Opens `out` on a new temporary file that becomes `name` at the commit; false when none can be made.
  bool open(OutputFile& out, const std::string& name);
  /// One output whose bytes are already complete in memory; false when it cannot be written.
  bool write(const std::string& name, std::string_view bytes);
  /// Renames every temporary file to its name, with the interrupting signals held back. Every output
  /// must have been closed without error before. False, with `failed` set to the name that could not be
  /// put in place, when a name is held by a directory (nothing is renamed then) or a rename fails.
  bool commit(std::string& failed);
  /// Removes every temporary file not yet renamed.
  void discard();

  /// One output: its temporary name and the name it gets.
  struct Entry {
    std::string temporary;
    std::string name;
  };
  /// The outputs not yet renamed, in the order they were opened (for packing them into one archive).
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  InterruptGuard guard_;
};

}  // namespace kestrow
