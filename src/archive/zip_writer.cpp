#include "archive/zip_writer.h"

#include <zip.h>

#include <algorithm>

#include "archive/libzip_calls.h"
#include "archive/zip_handle.h"

namespace kestrow {

namespace {

// 1980-01-01 00:00:00, the earliest date a zip archive can hold, in its MS-DOS form (date, then time).
constexpr zip_uint16_t kFixedDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kFixedTime = 0;
constexpr zip_uint32_t kRegularFile = 0100644u << 16;

// Adds one member; false when its file cannot be had or a setting is refused.
bool add_member(zip_t* zip, const ArchiveEntry& entry) {
  zip_source_t* data = libzip().zip_source_file(zip, entry.path.c_str(), 0, -1);
  if (data == nullptr) return false;
  const zip_int64_t index = libzip().zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    libzip().zip_source_free(data);
    return false;
  }
  const auto at = static_cast<zip_uint64_t>(index);
  return libzip().zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 0) == 0 &&
         libzip().zip_file_set_dostime(zip, at, kFixedTime, kFixedDate, 0) == 0 &&
         libzip().zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, kRegularFile) == 0;
}

// Hands the bytes of a finished in-memory archive on to `out`.
bool copy_source(zip_source_t* source, OutputFile& out) {
  if (libzip().zip_source_open(source) != 0) return false;
  static constexpr size_t kChunk = 1 << 16;
  bool ok = true;
  for (;;) {
    char* room = out.room(kChunk);
    zip_int64_t got = libzip().zip_source_read(source, room, kChunk);
    if (got < 0) ok = false;
    if (got <= 0) break;
    out.wrote(room + got);
  }
  libzip().zip_source_close(source);
  return ok && out.ok();
}

}  // namespace

bool write_zip_archive(std::vector<ArchiveEntry> entries, OutputFile& out) {
  if (entries.empty() || !libzip_load().failure.empty()) return false;
  std::sort(entries.begin(), entries.end(),
            [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.name < b.name; });
  ZipError error;
  // The archive is made in memory (compressed, it is a fraction of the panel's files), then written out.
  ZipSource target(libzip().zip_source_buffer_create(nullptr, 0, 0, error.get()));
  if (target == nullptr) return false;
  ZipArchive zip(libzip().zip_open_from_source(target.get(), ZIP_TRUNCATE, error.get()));
  if (zip == nullptr) return false;
  libzip().zip_source_keep(target.get());  // the archive holds a reference now, and `target` one of its own
  for (const ArchiveEntry& entry : entries) {
    if (!add_member(zip.get(), entry)) return false;
  }
  if (libzip().zip_close(zip.get()) != 0) return false;
  zip.release();  // closed, and so freed
  return copy_source(target.get(), out);
}

bool commit_as_archive(OutputSet& outputs, const std::string& name, std::string& failed) {
  failed = "Failure writing file '" + name + "'";
  if (const std::string& failure = libzip_load().failure; !failure.empty()) {
    failed += ": " + failure;
    return false;
  }
  std::vector<ArchiveEntry> entries;
  for (const OutputSet::Entry& output : outputs.entries()) entries.push_back({output.name, output.temporary});
  OutputSet archive;
  OutputFile out;
  if (!archive.open(out, name)) return false;
  const bool written = write_zip_archive(std::move(entries), out);
  if (!out.close() || !written) return false;
  outputs.discard();
  return archive.commit(failed);
}

}  // namespace kestrow
