#pragma once
// Owning handles for libzip's objects, so that every path out of a reader or writer gives them back. A handle
// exists only once libzip has been loaded (libzip_calls.h).

#include <zip.h>

#include <memory>

#include "archive/libzip_calls.h"

namespace kestrow {

struct ZipArchiveClose {
  void operator()(zip_t* archive) const { libzip().zip_discard(archive); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { libzip().zip_fclose(file); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { libzip().zip_source_free(source); }
};

/// An open archive; going away discards it (nothing is written: a writer calls zip_close() itself and
/// releases the handle when that succeeds).
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveClose>;
/// A member opened for reading.
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;
/// A data source not (or no longer) owned by an archive.
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

/// An error record of libzip's, finished when it goes away.
class ZipError {
 public:
  ZipError() { libzip().zip_error_init(&error_); }
  ~ZipError() { libzip().zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }
  int code() const { return error_.zip_err; }
  const char* text() { return libzip().zip_error_strerror(&error_); }

 private:
  zip_error_t error_;
};

}  // namespace kestrow
