#pragma once
// Reading a zip archive of input files into memory. Nothing is extracted to disk: the members' bytes are
// inflated into buffers of their own, after the whole archive has passed the guards below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/big_buffer.h"

namespace kestrow {

/// The most an archive may expand to, all members together.
constexpr uint64_t kArchiveByteLimit = uint64_t{1} << 30;
/// The most a member of kArchiveRatioFloor bytes or more may expand over its compressed size. Board files
/// compress about five to twenty times; a stream of a few repeated bytes, as zip bombs hold, a thousand.
constexpr uint64_t kArchiveRatioLimit = 100;
constexpr uint64_t kArchiveRatioFloor = uint64_t{1} << 20;

/// The guards against archives that would take more memory than any board set needs.
struct ArchiveLimits {
  uint64_t bytes = kArchiveByteLimit;
  uint64_t ratio = kArchiveRatioLimit;
  uint64_t ratio_floor = kArchiveRatioFloor;
};

/// One regular file of an archive, held in memory.
struct ArchiveMember {
  std::string name;  // "<archive>:<path inside>", the path in its normal form, shown escaped where needed
  FileBytes bytes;
};

/// The regular files of the zip archive `bytes`, named `archive` in messages and in the members' names, in
/// the archive's order. Folders are passed over; other members that are not regular files (links, devices)
/// are skipped with a warning each. Nothing, after an error that names the reason, when libzip cannot be
/// loaded, when the archive cannot be read or holds no file, when it would expand beyond `limits`, or when a
/// member is encrypted, compressed by a method that cannot be read, damaged, or holds the same name as another.
std::optional<std::vector<ArchiveMember>> read_zip_archive(std::string_view archive, const void* bytes, size_t size,
                                                           const ArchiveLimits& limits = {});

/// A member's path as shown and known: bytes that are not valid UTF-8, and control characters, become "%XX"
/// (two upper-case hex digits), so that every name can be shown and reaches no terminal as a command.
std::string shown_member_path(std::string_view raw);

}  // namespace kestrow
