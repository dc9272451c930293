#include "layers/output_set.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "layers/input_files.h"
#include "layers/test_fault.h"

namespace kestrow {

namespace {

// Errors that lie with the folder rather than with the file: it may not be written, its disk is full or
// read-only, or it is gone.
bool folder_is_the_cause(int error) {
  return error == EACCES || error == EROFS || error == ENOSPC || error == EDQUOT || error == ENOENT || error == ENOTDIR;
}

std::string working_folder() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string("(the working folder)");
}

constexpr const char* kNothingChanged = "; no existing file was changed";

}  // namespace

std::string write_failure(const std::string& name, int error) {
  std::string text = "Failure writing file '" + name + "'";
  if (folder_is_the_cause(error)) text += " in the folder '" + working_folder() + "'";
  text += ": ";
  text += std::strerror(error != 0 ? error : EIO);
  return text;
}

OutputSet::~OutputSet() { discard(); }

bool OutputSet::open(OutputFile& out, const std::string& name) {
  std::string temporary;
  std::FILE* file = create_temporary_file(temporary);
  if (file == nullptr) {
    error_ = errno;
    return false;
  }
  Entry entry;
  entry.temporary = temporary;
  entry.name = name;
  entries_.push_back(std::move(entry));
  out.attach(file);
  return true;
}

bool OutputSet::write(const std::string& name, std::string_view bytes) {
  OutputFile out;
  if (!open(out, name)) return false;
  out.put(bytes);
  if (out.close()) return true;
  error_ = out.error();
  return false;
}

// Nothing is changed here: each name must be free, or held by a file the run may replace.
bool OutputSet::check_targets(std::string& message) {
  for (Entry& entry : entries_) {
    struct stat info;
    if (::lstat(entry.name.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;
      message = write_failure(entry.name, errno) + kNothingChanged;
      return false;
    }
    // A folder in an output's place would stop the renames half way.
    if (S_ISDIR(info.st_mode)) {
      message = write_failure(entry.name, EISDIR) + kNothingChanged;
      return false;
    }
    if (std::optional<std::string> input = input_file_at(entry.name)) {
      message = "Output file '" + entry.name + "' would overwrite the input file '" + *input + "'" + kNothingChanged;
      return false;
    }
    entry.backup = "-";  // named below
  }
  return true;
}

// Every file an output replaces gets a second name before the first rename: a second link where the file
// system has them (the file never leaves its name), else an empty file made now, for the file to be moved
// to just before its output takes the name.
bool OutputSet::keep_replaced_files(std::string& message) {
  for (Entry& entry : entries_) {
    if (entry.backup.empty()) continue;
    entry.backup.clear();
    int error = EEXIST;
    for (int attempt = 0; attempt < 1000 && error == EEXIST; ++attempt) {
      std::string backup = next_temporary_name("old");
      const int fault = test_fault_error(FaultMoment::Link);
      if (fault != 0) errno = fault;
      if (fault == 0 && ::linkat(AT_FDCWD, entry.name.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
        entry.backup = backup;
        entry.linked = true;
        break;
      }
      if (errno == EEXIST) continue;
      const int descriptor = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (descriptor >= 0) {
        ::close(descriptor);
        entry.backup = backup;
        break;
      }
      error = errno;
    }
    if (entry.backup.empty()) {
      for (Entry& made : entries_) {
        if (!made.backup.empty() && made.backup != "-") ::unlink(made.backup.c_str());
        made.backup.clear();
        made.linked = false;
      }
      message = write_failure(entry.name, error) + kNothingChanged;
      return false;
    }
  }
  return true;
}

bool OutputSet::commit(std::string& message) {
  SignalHold hold;
  if (!check_targets(message) || !keep_replaced_files(message)) return false;
  // From here to the end of the renames nothing allocates: nothing can fail but the renames themselves.
  size_t failed = entries_.size();
  int error = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!entry.backup.empty() && !entry.linked) {
      if (std::rename(entry.name.c_str(), entry.backup.c_str()) != 0) {
        error = errno;
        failed = i;
        break;
      }
      entry.moved = true;
    }
    const int fault = test_fault_error(FaultMoment::Rename);
    if (fault != 0 || std::rename(entry.temporary.c_str(), entry.name.c_str()) != 0) {
      error = fault != 0 ? fault : errno;
      failed = i;
      break;
    }
    entry.placed = true;
    forget_temporary_file(entry.temporary);
    test_fault_after(FaultMoment::Rename);
  }
  if (failed == entries_.size()) {
    for (const Entry& entry : entries_) {
      if (!entry.backup.empty()) ::unlink(entry.backup.c_str());
    }
    entries_.clear();
    mark_outputs_committed();
    return true;
  }
  std::string unrestored;
  put_back(failed, unrestored);
  message = write_failure(entries_[failed].name, error);
  message += unrestored.empty() ? std::string(kNothingChanged) : "; the panel is incomplete:" + unrestored;
  // The outputs renamed before are gone again; the others are still temporary files.
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<long>(failed));
  return false;
}

// Undoes the renames up to entry `failed` (which may have moved its former file away), last first; what
// cannot be undone is described in `unrestored`, and such a former file keeps its second name.
void OutputSet::put_back(size_t failed, std::string& unrestored) {
  for (size_t j = failed + 1; j-- > 0;) {
    Entry& entry = entries_[j];
    if (!entry.placed && !entry.moved) continue;
    if (entry.backup.empty()) {
      // The name was free before the run: the new file goes.
      if (::unlink(entry.name.c_str()) != 0) unrestored += " '" + entry.name + "' is new";
      continue;
    }
    if (std::rename(entry.backup.c_str(), entry.name.c_str()) != 0) {
      unrestored += " '" + entry.name + "' could not be put back (its former file is '" + entry.backup + "')";
    }
    entry.backup.clear();
  }
  // Second links, and the empty files made for files that were not moved after all.
  for (Entry& entry : entries_) {
    if (!entry.backup.empty()) ::unlink(entry.backup.c_str());
    entry.backup.clear();
  }
}

void OutputSet::discard() {
  SignalHold hold;
  for (const Entry& entry : entries_) {
    std::remove(entry.temporary.c_str());
    forget_temporary_file(entry.temporary);
  }
  entries_.clear();
}

}  // namespace kestrow
