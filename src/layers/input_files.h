#pragma once
// The files a run reads: how each is opened, and which they are.
//
// Every input (layers, drill and placement files, job, response and archive files) is opened here, so
// that what is not a plain file is refused before a byte of it is read. A directory, a FIFO, a device or a
// socket is no board file: reading a FIFO blocks until some other process writes, /dev/zero never ends, a
// directory reports sizes that mean nothing. The file is opened without blocking and its kind asked of the
// opened descriptor, so a name swapped between a test and the read cannot slip another kind in.
//
// An opened input is known by identity (device and inode) and not only by name, so that no output
// replaces one of them under another name: a response file, a job file, a layer reached through a link or
// a second hard link. The loaders of a job file's list open files on several threads at once.
//
// A layer, drill, placement or job file is opened once (open_input), and every test of what it is and its
// loader then take the bytes read through that opening: a file is opened, and each of its bytes read, once
// however many readers ask what it is.

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "layers/big_buffer.h"

namespace kestrow {

/// Which file an opened input is, whatever name reached it.
struct InputIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const InputIdentity&, const InputIdentity&) = default;
};

/// An input opened for reading; closed when the object goes away. A file opened is recorded as an input
/// of the run.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens `path` for reading. False when it cannot be opened (`error()` holds errno) or is not a regular
  /// file (`error()` is 0 and `kind()` names what it is); nothing is read either way.
  bool open(const std::string& path);

  /// The size the file had when opened.
  size_t size() const { return size_; }
  InputIdentity identity() const { return identity_; }
  int error() const { return error_; }
  /// What a refused input is ("a directory", "a FIFO (named pipe)", ...); empty for a regular file or one
  /// not opened.
  const char* kind() const { return kind_; }

  /// Reads up to `room` bytes from where the last read stopped; the count read, less only at the end of
  /// the file or on a read error (then `error()` is set).
  size_t read(char* into, size_t room);

  /// Reads on from where the last read stopped, appending to `bytes` until they hold `limit` bytes or the
  /// file ends; true when it ended, or a read failed (`error()` is then set). The buffer is sized from the
  /// file's length (one byte more, so that its end is seen in the same read) rather than grown by doubling,
  /// which would touch about twice its size in fresh pages. A file that grows or shrinks meanwhile is read
  /// to its end all the same.
  template <class Bytes>
  bool read_on(Bytes& bytes, size_t limit = static_cast<size_t>(-1)) {
    size_t used = bytes.size();
    size_t room = std::min(limit, std::max(size_ + 1, used));
    while (used < limit) {
      if (room <= used) room = std::min(limit, used + std::max(used, size_t{1} << 16));
      bytes.resize(room);
      used += read(bytes.data() + used, room - used);
      if (used < room) {
        bytes.resize(used);
        return true;
      }
    }
    bytes.resize(used);
    return false;
  }

 private:
  int descriptor_ = -1;
  size_t size_ = 0;
  InputIdentity identity_;
  int error_ = 0;
  const char* kind_ = "";
};

/// An input opened once and read as far as its readers ask: the tests of what it is look at its start
/// (head()), a loader takes it whole (read_whole()), and the start already read is not read again. A file
/// that is no layer and is left out is thus never read past the start the tests look at. An archive
/// member's bytes are all there from the start.
struct InputBytes {
  /// The bytes read so far: the whole input once read_whole() has answered true.
  FileBytes bytes;
  /// Why it could not be read: an errno value (EISDIR for a directory, EINVAL for another file that is no
  /// regular file); 0 while all is well.
  int error = 0;
  /// What a refused input is ("a directory", ...; see InputFile::kind()); empty otherwise.
  const char* kind = "";
  /// An archive member, held in memory rather than on disk.
  bool member = false;
  /// The opened file while it has bytes left to read.
  std::unique_ptr<InputFile> file;

  bool ok() const { return error == 0; }
  /// The first `limit` bytes (all of them when there are fewer), read as far as needed; empty when the input
  /// cannot be read. A later call may move the bytes: a view from an earlier one is then no longer valid.
  std::string_view head(size_t limit);
  /// Reads the rest of the input; false when it cannot be read (`error` says why).
  bool read_whole();
};

/// Opens the input `path`: the archive member of that name, or the file, opened as InputFile::open() does
/// (only a regular file is read). Nothing of a file is read yet. A name inside a held archive that names
/// no member is never looked for on disk (ENOENT).
InputBytes open_input(const std::string& path);

/// Opens and reads the input `path` whole.
InputBytes read_input(const std::string& path);

/// Reads an input already opened (`file->open()` answered true) whole.
InputBytes read_input(std::unique_ptr<InputFile> file);

/// How many times the file named `path` (as given) has been opened as an input since the inputs were last
/// forgotten: a file is opened once however many readers look at it.
size_t input_openings(const std::string& path);

/// What a file that is not a regular file is, for messages ("a directory", "a FIFO (named pipe)", "a
/// character device", "a block device", "a socket"); nullptr for a regular file or a name that cannot be
/// looked at (missing, no permission: the readers name that failure themselves). Symbolic links are
/// followed, so a link to /dev/zero is a character device.
const char* irregular_file_kind(const std::string& path);

/// Reports an error naming `path` and what it is when it is not a regular file, and answers false; true
/// otherwise (also for a missing file, which the readers report). `what` begins the message: "File",
/// "Response file", ...
bool check_regular_input(const std::string& path, const char* what);

/// Records the file open on `descriptor` as an input of the run, under the name it was opened by.
void note_input_file(int descriptor, const std::string& name);
void note_input_file(std::FILE* file, const std::string& name);

/// The name of the recorded input that `path` names, through a symbolic link or not; nothing when `path`
/// names no file the run read (or no file at all).
std::optional<std::string> input_file_at(const std::string& path);

/// Forgets every recorded input and opening (for tests).
void forget_input_files();

}  // namespace kestrow
