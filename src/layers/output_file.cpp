/*
 * Implements OutputFile's buffered writing. Bytes gather in one buffer of 256 KiB, and only
 * write_out() hands them to the sink, the file and the copy. Every failure goes through fail(), so
 * the first errno survives until close() returns it. close() flushes, ends the copy and keeps the
 * buffer as this thread's spare.
 */
#include "layers/output_file.h"

#include <cerrno>

#include "layers/number_format.h"
#include "layers/test_fault.h"

namespace kestrow {

namespace {
constexpr size_t kBufferSize = 1 << 18;
// room(n) asks for at most kOutputRoom bytes, and make_room() frees the whole buffer, so every
// such request fits after it.
static_assert(kBufferSize >= kOutputRoom);

// The buffer of the last file this thread closed, for its next one.
thread_local std::unique_ptr<char[]> t_spare;
}  // namespace

OutputFile::OutputFile(std::string* sink) : sink_(sink) {}

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  release_buffer();
}

void OutputFile::make_room() {
  if (buffer_ != nullptr) {
    flush();
    return;
  }
  buffer_ = t_spare != nullptr ? std::move(t_spare) : std::make_unique_for_overwrite<char[]>(kBufferSize);
  size_ = kBufferSize;
  used_ = 0;
}

void OutputFile::release_buffer() {
  // Each thread keeps at most one spare, so a second buffer is freed here. size_ returns to 0, so
  // the next put goes through make_room() again.
  if (buffer_ != nullptr && t_spare == nullptr) t_spare = std::move(buffer_);
  buffer_.reset();
  size_ = 0;
  used_ = 0;
}

void OutputFile::put_slow(std::string_view text) {
  make_room();
  // Text larger than the whole buffer goes straight out, bypassing it; make_room() has already
  // flushed the earlier bytes, so their order holds.
  if (text.size() > size_) {
    write_out(text.data(), text.size());
    return;
  }
  text.copy(buffer_.get() + used_, text.size());
  used_ += text.size();
}

bool OutputFile::open(const std::string& path) {
  if (file_ != nullptr) close();
  file_ = std::fopen(path.c_str(), "wb");
  used_ = 0;
  ok_ = file_ != nullptr;
  error_ = ok_ ? 0 : errno;
  return ok_;
}

void OutputFile::attach(std::FILE* file) {
  if (file_ != nullptr) close();
  file_ = file;
  used_ = 0;
  ok_ = file_ != nullptr;
  error_ = ok_ ? 0 : EBADF;
}

bool OutputFile::close() {
  flush();
  // The copy ends here, so bytes put after close() still reach a sink but not the copy.
  copy_ = nullptr;
  release_buffer();
  if (file_ != nullptr) {
    if (const int fault = test_fault_error(FaultMoment::Close)) fail(fault);
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
    test_fault_after(FaultMoment::Close);
  }
  return ok_;
}

void OutputFile::flush() {
  if (used_ > 0) write_out(buffer_.get(), used_);
  used_ = 0;
}

void OutputFile::write_out(const char* data, size_t size) {
  if (copy_ != nullptr) copy_->append(data, size);
  if (sink_ != nullptr) {
    sink_->append(data, size);
  } else if (file_ == nullptr) {
    fail(EBADF);
  } else if (std::fwrite(data, 1, size, file_) != size) {
    fail(errno);
  }
}

void OutputFile::fail(int error) {
  if (ok_) error_ = error != 0 ? error : EIO;
  ok_ = false;
}

void OutputFile::put_fixed(double value, int decimals) {
  char digits[kNumberBuffer];
  put(std::string_view(digits, format_fixed(digits, value, decimals)));
}

}  // namespace kestrow
