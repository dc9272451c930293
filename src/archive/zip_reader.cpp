#include "archive/zip_reader.h"

#include <zip.h>

#include <cstdio>
#include <new>
#include <set>

#include "archive/libzip_calls.h"
#include "archive/zip_handle.h"
#include "layers/member_files.h"
#include "layers/report.h"

namespace kestrow {

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when it does not start with one.
size_t utf8_sequence(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and code points beyond U+10FFFF are not UTF-8.
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) > 0x9F) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) > 0x8F) return 0;
  return length;
}

// Why a member that is not a regular file is skipped; nullptr for a regular file or a folder, which are
// told apart by the caller. Only archives made on Unix-like systems record such members.
const char* not_regular_kind(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (libzip().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return nullptr;
  if (system != ZIP_OPSYS_UNIX) return nullptr;
  switch ((attributes >> 16) & 0170000) {
    case 0120000: return "a symbolic link";
    case 0020000:
    case 0060000: return "a device";
    case 0010000: return "a pipe";
    case 0140000: return "a socket";
    default: return nullptr;
  }
}

bool is_folder(zip_t* archive, zip_uint64_t index, std::string_view raw) {
  if (raw.ends_with('/') || raw.ends_with('\\')) return true;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (libzip().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  if (system == ZIP_OPSYS_UNIX) return ((attributes >> 16) & 0170000) == 0040000;
  return system == ZIP_OPSYS_DOS && (attributes & 0x10) != 0;
}

/// A member that passed the guards, to be inflated.
struct Wanted {
  zip_uint64_t index;
  std::string name;
  uint64_t size;
};

// Opens the archive; when libzip finds two members of one name, it is opened again without that check, so
// that the member can be named (see the duplicate test below).
ZipArchive open_archive(std::string_view archive, const void* bytes, size_t size) {
  // libzip takes an empty file for an empty archive; an input named as an archive was meant to hold files.
  if (size == 0) {
    report(Error, "File '%.*s' is not a zip archive that can be read: it is empty.", static_cast<int>(archive.size()),
           archive.data());
    return nullptr;
  }
  for (int flags : {ZIP_RDONLY | ZIP_CHECKCONS, ZIP_RDONLY}) {
    ZipError error;
    ZipSource source(libzip().zip_source_buffer_create(bytes, size, 0, error.get()));
    if (source == nullptr) break;
    ZipArchive opened(libzip().zip_open_from_source(source.get(), flags, error.get()));
    if (opened != nullptr) {
      source.release();  // the archive owns it now
      return opened;
    }
    if (error.code() == ZIP_ER_EXISTS) continue;
    report(Error, "File '%.*s' is not a zip archive that can be read: %s.", static_cast<int>(archive.size()),
           archive.data(), error.text());
    return nullptr;
  }
  report(Error, "File '%.*s' is not a zip archive that can be read.", static_cast<int>(archive.size()), archive.data());
  return nullptr;
}

// Every member that is to be read, after the guards; nothing after an error.
std::optional<std::vector<Wanted>> members_to_read(std::string_view archive, zip_t* zip, const ArchiveLimits& limits) {
  const std::string prefix = std::string(archive) + ":";
  const zip_int64_t count = libzip().zip_get_num_entries(zip, 0);
  std::vector<Wanted> wanted;
  std::set<std::string> names;
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    libzip().zip_stat_init(&stat);
    const char* raw_name = libzip().zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    if (raw_name == nullptr || libzip().zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &stat) != 0) {
      report(Error, "Archive '%s' cannot be read: %s.", std::string(archive).c_str(), libzip().zip_strerror(zip));
      return std::nullopt;
    }
    const std::string_view raw = raw_name;
    const std::string path = normal_member_path(shown_member_path(raw));
    const std::string name = prefix + path;
    if (is_folder(zip, index, raw)) continue;
    if (const char* kind = not_regular_kind(zip, index)) {
      report(Warning, "Member '%s' is not a regular file (%s); it is skipped.", name.c_str(), kind);
      continue;
    }
    if (path.empty() || path == ".." || path.ends_with("/..")) {
      report(Warning, "Member '%s' has no file name; it is skipped.", (prefix + shown_member_path(raw)).c_str());
      continue;
    }
    if (!names.insert(path).second) {
      report(Error, "Archive '%s' holds two members named '%s'; it is not read.", std::string(archive).c_str(),
             name.c_str());
      return std::nullopt;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
      report(Error, "Member '%s' is encrypted; encrypted members are not read, and the archive is refused.",
             name.c_str());
      return std::nullopt;
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) == 0 ||
        libzip().zip_compression_method_supported(stat.comp_method, 0) == 0) {
      report(Error, "Member '%s' is compressed by a method that cannot be read (%d).", name.c_str(),
             static_cast<int>(stat.comp_method));
      return std::nullopt;
    }
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0 || stat.size > limits.bytes ||
        total + stat.size > limits.bytes) {
      report(Error, "Archive '%s' would expand to more than %llu MiB, the limit for one archive; it is not read.",
             std::string(archive).c_str(), static_cast<unsigned long long>(limits.bytes / kMiB));
      return std::nullopt;
    }
    total += stat.size;
    // A small member is harmless whatever its ratio (a short run of one byte packs a thousand times over),
    // so only large ones are asked for theirs.
    const uint64_t compressed = stat.comp_size > 0 ? stat.comp_size : 1;
    if (stat.size >= limits.ratio_floor && stat.size / compressed >= limits.ratio) {
      report(Error,
             "Member '%s' would expand %llu times over, beyond the limit of %llu times; the archive is refused as "
             "a possible zip bomb.",
             name.c_str(), static_cast<unsigned long long>(stat.size / compressed),
             static_cast<unsigned long long>(limits.ratio));
      return std::nullopt;
    }
    wanted.push_back({index, name, stat.size});
  }
  if (wanted.empty()) {
    report(Error, "Archive '%s' holds no files.", std::string(archive).c_str());
    return std::nullopt;
  }
  return wanted;
}

// Inflates one member into `bytes`: exactly the size the archive states, checked by its CRC when the end is
// read. False after an error.
bool inflate_member(zip_t* zip, const Wanted& member, FileBytes& bytes) {
  ZipFile file(libzip().zip_fopen_index(zip, member.index, 0));
  if (file == nullptr) {
    report(Error, "Member '%s' cannot be read: %s.", member.name.c_str(), libzip().zip_strerror(zip));
    return false;
  }
  try {
    bytes.resize(static_cast<size_t>(member.size));
  } catch (const std::exception&) {
    report(Error, "Member '%s' cannot be read (memory allocation error).", member.name.c_str());
    return false;
  }
  uint64_t done = 0;
  char past_end;
  for (;;) {
    const bool at_end = done == member.size;
    zip_int64_t got = at_end ? libzip().zip_fread(file.get(), &past_end, 1)
                             : libzip().zip_fread(file.get(), bytes.data() + done, member.size - done);
    if (got < 0) {
      report(Error, "Member '%s' cannot be read: %s.", member.name.c_str(), libzip().zip_file_strerror(file.get()));
      return false;
    }
    if (at_end && got > 0) {
      report(Error, "Member '%s' cannot be read: it holds more than its stated size.", member.name.c_str());
      return false;
    }
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  if (done != member.size) {
    report(Error, "Member '%s' cannot be read: it holds less than its stated size.", member.name.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string shown_member_path(std::string_view raw) {
  std::string shown;
  shown.reserve(raw.size());
  while (!raw.empty()) {
    size_t length = utf8_sequence(raw);
    const auto byte = static_cast<unsigned char>(raw[0]);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      shown += escaped;
      length = 1;
    } else {
      shown.append(raw.substr(0, length));
    }
    raw.remove_prefix(length);
  }
  return shown;
}

std::optional<std::vector<ArchiveMember>> read_zip_archive(std::string_view archive, const void* bytes, size_t size,
                                                           const ArchiveLimits& limits) {
  if (const std::string& failure = libzip_load().failure; !failure.empty()) {
    report(Error, "Archive '%.*s' cannot be read: %s.", static_cast<int>(archive.size()), archive.data(),
           failure.c_str());
    return std::nullopt;
  }
  ZipArchive zip = open_archive(archive, bytes, size);
  if (zip == nullptr) return std::nullopt;
  std::optional<std::vector<Wanted>> wanted = members_to_read(archive, zip.get(), limits);
  if (!wanted) return std::nullopt;
  std::vector<ArchiveMember> members(wanted->size());
  for (size_t i = 0; i < wanted->size(); ++i) {
    members[i].name = (*wanted)[i].name;
    if (!inflate_member(zip.get(), (*wanted)[i], members[i].bytes)) return std::nullopt;
  }
  return members;
}

}  // namespace kestrow
