#pragma once
// The writer every output file goes through: one large buffer, integer and decimal formatting without
// printf, and a sticky error flag so that a failed write (a full disk) is noticed at close.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "layers/number_format.h"

namespace kestrow {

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

  void put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
      flush();
      if (text.size() > buffer_.size()) {
        write_out(text.data(), text.size());
        return;
      }
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }
  void put(char c) {
    if (used_ == buffer_.size()) flush();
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
    if (buffer_.size() - used_ < 24) flush();
    used_ = static_cast<size_t>(write_int(buffer_.data() + used_, value) - buffer_.data());
  }
  /// A decimal as "%.<decimals>f".
  void put_fixed(double value, int decimals);
  /// Hands the buffered bytes to the file or sink.
  void flush();

 private:
  void write_out(const char* data, size_t size);

  std::vector<char> buffer_;
  size_t used_ = 0;
  std::FILE* file_ = nullptr;
  std::string* sink_ = nullptr;
  bool ok_ = true;
};

}  // namespace kestrow
