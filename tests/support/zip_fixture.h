#pragma once
// For tests: small zip archives made in memory with libzip, read back, and damaged on purpose. A program
// that includes this links libzip.

#include <zip.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow {

/// One member of a test archive.
struct FixtureMember {
  std::string name;
  std::string bytes;
  uint32_t unix_mode = 0;  // when not 0, recorded as the member's Unix mode (0120777: a symbolic link)
  bool stored = false;     // not compressed (so its bytes can be found in the archive)
};

/// The bytes of a zip archive of `members`, in this order (libzip refuses two members of one name: see
/// rename_member for that).
inline std::string make_zip(const std::vector<FixtureMember>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (zip == nullptr) throw std::runtime_error("zip fixture: cannot open");
  zip_source_keep(target);
  for (const FixtureMember& m : members) {
    zip_source_t* data = zip_source_buffer(zip, m.bytes.data(), m.bytes.size(), 0);
    zip_int64_t index = zip_file_add(zip, m.name.c_str(), data, ZIP_FL_ENC_RAW);
    if (index < 0) throw std::runtime_error("zip fixture: cannot add " + m.name);
    auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(zip, at, m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    if (m.unix_mode != 0) zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, m.unix_mode << 16);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("zip fixture: cannot close");
  zip_source_open(target);
  std::string bytes;
  char chunk[65536];
  for (zip_int64_t got; (got = zip_source_read(target, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<size_t>(got));
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

/// Every member of the archive `bytes` by name; throws when it cannot be read.
inline std::map<std::string, std::string> read_zip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) throw std::runtime_error("zip fixture: not an archive");
  std::map<std::string, std::string> members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    std::string data(stat.size, '\0');
    if (file == nullptr || zip_fread(file, data.data(), data.size()) != static_cast<zip_int64_t>(data.size())) {
      throw std::runtime_error("zip fixture: cannot read a member");
    }
    zip_fclose(file);
    members[stat.name] = data;
  }
  zip_discard(zip);
  return members;
}

/// The order of the members' names as the archive's directory lists them.
inline std::vector<std::string> zip_member_order(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) throw std::runtime_error("zip fixture: not an archive");
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
  zip_discard(zip);
  return names;
}

/// Marks every member encrypted (traditional PKWARE: bit 0 of the flags, in the local and central headers).
inline void mark_encrypted(std::string& zip) {
  for (auto [signature, flags] : {std::pair<std::string_view, size_t>{"PK\x03\x04", 6}, {"PK\x01\x02", 8}}) {
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
      zip[at + flags] = static_cast<char>(zip[at + flags] | 1);
    }
  }
}

/// Renames a member in place, in its local and central headers: `to` must be as long as `from`. Gives two
/// members one name, which libzip does not write itself.
inline void rename_member(std::string& zip, std::string_view from, std::string_view to) {
  if (from.size() != to.size()) throw std::runtime_error("zip fixture: names of different length");
  for (size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + from.size())) {
    zip.replace(at, to.size(), to);
  }
}

}  // namespace kestrow
