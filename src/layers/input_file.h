#pragma once
// Opening an input file: every file the run reads (layers, drill and placement files, job and response
// files) is opened here, so that what is not a plain file is refused before a byte of it is read.
//
// A directory, a FIFO, a device or a socket is no board file: reading a FIFO blocks until some other
// process writes, /dev/zero never ends, a directory reports sizes that mean nothing. The file is opened
// without blocking and its kind asked of the opened descriptor, so a name swapped between the test and the
// read cannot slip another kind in.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kestrow {

/// Which file an opened input is, whatever name reached it.
struct InputIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const InputIdentity&, const InputIdentity&) = default;
};

/// An input opened for reading; closed when the object goes away.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens `path` for reading. False when it cannot be opened (`error()` holds errno) or is not a regular
  /// file (`error()` is 0 and `kind()` names what it is); nothing is read either way.
  bool open(const std::string& path);

  int descriptor() const { return descriptor_; }
  /// The size the file had when opened.
  size_t size() const { return size_; }
  InputIdentity identity() const { return identity_; }
  int error() const { return error_; }
  /// What a refused input is ("a directory", "a FIFO", ...); empty for a regular file or one not opened.
  const char* kind() const { return kind_; }

  /// Reads up to `room` bytes from where the last read stopped; the count read, less only at the end of
  /// the file or on a read error (then `error()` is set).
  size_t read(char* into, size_t room);

 private:
  int descriptor_ = -1;
  size_t size_ = 0;
  InputIdentity identity_;
  int error_ = 0;
  const char* kind_ = "";
};

/// What a file that is not a regular file is, for messages ("a directory", "a FIFO (named pipe)", "a
/// character device", "a block device", "a socket"); nullptr for a regular file or a name that cannot be
/// looked at (missing, no permission: the readers name that failure themselves). Symbolic links are
/// followed, so a link to /dev/zero is a character device.
const char* irregular_file_kind(const std::string& path);

/// Reports an error naming `path` and what it is when it is not a regular file, and answers false; true
/// otherwise (also for a missing file, which the readers report). `what` begins the message: "File",
/// "Response file", ...
bool check_regular_input(const std::string& path, const char* what);

}  // namespace kestrow
