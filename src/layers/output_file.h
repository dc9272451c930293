#pragma once
// The writer every output file goes through: one large buffer, integer and decimal formatting without
// printf, and a sticky error flag so that a failed write (a full disk) is noticed at close. The buffer is
// taken at the first write and handed back at close to the thread that wrote, for its next file: a fresh
// megabyte per file would cost a page fault every 4 KiB.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "layers/number_format.h"

namespace kestrow {

/// The most room() may ask for at once.
constexpr size_t kOutputRoom = 1 << 16;

/// A buffered binary output file, or an in-memory sink for tests.
class OutputFile {
 public:
  /// An in-memory sink: everything written lands in `sink` when the buffer is flushed or closed.
  explicit OutputFile(std::string* sink);
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Creates or truncates `path` for binary writing; false when it cannot be created.
  bool open(const std::string& path);
  /// Writes into an already open file from now on and closes it at close().
  void attach(std::FILE* file);
  /// Flushes and closes; false when any write or the close failed.
  bool close();
  /// Whether every write so far succeeded.
  bool ok() const { return ok_; }
  /// Why the first write or the close failed (an errno value), 0 while all is well.
  int error() const { return error_; }

  void put(std::string_view text) {
    if (text.size() > size_ - used_) {
      put_slow(text);
      return;
    }
    text.copy(buffer_.get() + used_, text.size());
    used_ += text.size();
  }
  void put(char c) {
    if (used_ == size_) make_room();
    buffer_[used_++] = c;
  }
  void crlf() { put(std::string_view("\r\n", 2)); }
  /// A statement followed by "\r\n".
  void line(std::string_view text) {
    put(text);
    crlf();
  }
  /// An integer as "%ld".
  void put_int(long value) {
    if (size_ - used_ < 24) make_room();
    used_ = static_cast<size_t>(write_int(buffer_.get() + used_, value) - buffer_.get());
  }
  /// Where the next `n` bytes (at most kOutputRoom) may be written directly; wrote() then says how far.
  char* room(size_t n) {
    if (size_ - used_ < n) make_room();
    return buffer_.get() + used_;
  }
  /// Ends a direct write started by room(): the bytes up to `end` are written.
  void wrote(char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
  /// A decimal as "%.<decimals>f".
  void put_fixed(double value, int decimals);
  /// Hands the buffered bytes to the file or sink.
  void flush();
  /// From now on every byte written also goes to `copy` as well (nullptr: no longer); the bytes written
  /// before are handed on first, so `copy` receives exactly the bytes written while it is set.
  void copy_to(std::string* copy) {
    if (copy == copy_) return;
    flush();
    copy_ = copy;
  }

 private:
  void write_out(const char* data, size_t size);
  /// Notes a failed write or close: the first cause is the one reported.
  void fail(int error);
  void put_slow(std::string_view text);
  /// Takes a buffer when there is none, else flushes: afterwards the whole buffer is free.
  void make_room();
  void release_buffer();

  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;  // 0 until the buffer is taken
  size_t used_ = 0;
  std::FILE* file_ = nullptr;
  std::string* sink_ = nullptr;
  std::string* copy_ = nullptr;
  bool ok_ = true;
  int error_ = 0;
};

}  // namespace kestrow
