#pragma once
// libzip's functions as one table of pointers. Where libzip is a shared library, it is loaded only when a
// run first reads or writes an archive: loading it and what it needs (zlib, bzip2, OpenSSL's libcrypto)
// costs every run milliseconds of start-up, and most runs touch no archive. Where the program links a
// static libzip, the table points straight at the linked functions. zip.h still gives the types and
// constants.

#include <zip.h>

#include <string>

namespace kestrow {

// Every libzip function the program calls; one entry each in the table below.
#define KESTROW_LIBZIP_FUNCTIONS(X)   \
  X(zip_close)                        \
  X(zip_compression_method_supported) \
  X(zip_discard)                      \
  X(zip_error_fini)                   \
  X(zip_error_init)                   \
  X(zip_error_strerror)               \
  X(zip_fclose)                       \
  X(zip_file_add)                     \
  X(zip_file_get_external_attributes) \
  X(zip_file_set_dostime)             \
  X(zip_file_set_external_attributes) \
  X(zip_file_strerror)                \
  X(zip_fopen_index)                  \
  X(zip_fread)                        \
  X(zip_get_name)                     \
  X(zip_get_num_entries)              \
  X(zip_open_from_source)             \
  X(zip_set_file_compression)         \
  X(zip_source_buffer_create)         \
  X(zip_source_close)                 \
  X(zip_source_file)                  \
  X(zip_source_free)                  \
  X(zip_source_keep)                  \
  X(zip_source_open)                  \
  X(zip_source_read)                  \
  X(zip_stat_index)                   \
  X(zip_stat_init)                    \
  X(zip_strerror)

/// libzip's functions, each named as in libzip: `libzip().zip_fread(...)`.
struct LibzipCalls {
#define KESTROW_LIBZIP_POINTER(name) decltype(&::name) name = nullptr;
  KESTROW_LIBZIP_FUNCTIONS(KESTROW_LIBZIP_POINTER)
#undef KESTROW_LIBZIP_POINTER
};

/// libzip's functions, or why they cannot be had.
struct LibzipLoad {
  LibzipCalls calls;    // every entry set, or none
  std::string failure;  // empty when loaded, else "the zip library <name> cannot be loaded (<the loader's reason>)"
};

/// Loads the shared library `library` and looks up every function of the table; the handle is kept open
/// when all are found. The program's own load is libzip_load(); this one is there for the tests of a library
/// that is missing or is not libzip. Where libzip is linked in, `library` is not used and nothing fails.
LibzipLoad load_libzip(const char* library);

/// The program's libzip, loaded on first use (once, whichever thread asks first) and kept for the process.
const LibzipLoad& libzip_load();

/// The program's libzip functions, once libzip_load() has found them: every handle of zip_handle.h was made
/// by them, so its code may call them without asking.
inline const LibzipCalls& libzip() { return libzip_load().calls; }

}  // namespace kestrow
