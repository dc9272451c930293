#include "layers/output_file.h"

#include "layers/number_format.h"

namespace kestrow {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

OutputFile::OutputFile(std::string* sink) : buffer_(kBufferSize), sink_(sink) {}

OutputFile::OutputFile() : buffer_(kBufferSize) {}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool OutputFile::open(const std::string& path) {
  if (file_ != nullptr) close();
  file_ = std::fopen(path.c_str(), "wb");
  used_ = 0;
  ok_ = file_ != nullptr;
  return ok_;
}

void OutputFile::attach(std::FILE* file) {
  if (file_ != nullptr) close();
  file_ = file;
  used_ = 0;
  ok_ = file_ != nullptr;
}

bool OutputFile::close() {
  flush();
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
  }
  return ok_;
}

void OutputFile::flush() {
  if (used_ > 0) write_out(buffer_.data(), used_);
  used_ = 0;
}

void OutputFile::write_out(const char* data, size_t size) {
  if (sink_ != nullptr) {
    sink_->append(data, size);
  } else if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    ok_ = false;
  }
}


void OutputFile::put_fixed(double value, int decimals) {
  char digits[kNumberBuffer];
  put(std::string_view(digits, format_fixed(digits, value, decimals)));
}

}  // namespace kestrow
