/*
 * Keeps archive members in one process-wide map keyed by full names of the form
 * "<archive>.zip:<member>", and answers path questions against it. Readers look a path up with
 * member_file first and, when its archive is held but the member is not, never fall back to disk.
 * Pointers handed out stay valid until release_member_files empties the map.
 */
#include "layers/member_files.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "layers/input_files.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// Matched ignoring letter case, so ".ZIP:" also marks an archive.
constexpr std::string_view kArchiveMark = ".zip:";

// The members of the run, by name. A map keeps a member's bytes in place while others are added.
std::map<std::string, FileBytes, std::less<>>& members() {
  static std::map<std::string, FileBytes, std::less<>> held;
  return held;
}

// Where the archive part of a member name ends ("a.zip:" included), or npos when `path` has none.
size_t archive_part_end(std::string_view path) {
  // Scanning from the end returns the last mark: for "a.zip:b.zip:c.gtl" the end of "b.zip:". A
  // path shorter than the mark skips the loop.
  for (size_t at = path.size(); at >= kArchiveMark.size(); --at) {
    if (equals_ignore_case(path.substr(at - kArchiveMark.size(), kArchiveMark.size()), kArchiveMark)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool is_archive_name(std::string_view path) {
  constexpr std::string_view kExtension = ".zip";
  // The name must have at least one character before ".zip"; ".zip" alone is not an archive.
  return path.size() > kExtension.size() &&
         equals_ignore_case(path.substr(path.size() - kExtension.size()), kExtension);
}

size_t file_name_start(std::string_view path) {
  size_t separator = path.find_last_of("/\\");
  size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  size_t archive = archive_part_end(path);
  // Whichever of the last separator or the archive mark comes later wins: "d/a.zip:g/top.gtl"
  // starts at "top.gtl".
  return archive == std::string_view::npos ? start : std::max(start, archive);
}

// Drops empty and "." parts and cancels ".." against the part before it, keeping leading "..":
// "./g//x/../top.gtl" gives "g/top.gtl".
std::string normal_member_path(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (std::string_view part : parts) {
    if (!normal.empty()) normal += '/';
    normal += part;
  }
  return normal;
}

bool hold_member_file(const std::string& name, FileBytes bytes) {
  // emplace never replaces: a duplicate name returns false and the first bytes stay.
  return members().emplace(name, std::move(bytes)).second;
}

std::optional<std::string> member_file_name(std::string_view path) {
  auto& held = members();
  if (held.empty()) return std::nullopt;
  // The exact name is tried first; otherwise only the member part is normalized, so
  // "a.zip:./g/../t.gtl" is looked up as "a.zip:t.gtl".
  if (held.find(path) != held.end()) return std::string(path);
  size_t archive = archive_part_end(path);
  if (archive == std::string_view::npos) return std::nullopt;
  std::string name(path.substr(0, archive));
  name += normal_member_path(path.substr(archive));
  if (held.find(name) == held.end()) return std::nullopt;
  return name;
}

const FileBytes* member_file(std::string_view name) {
  auto& held = members();
  auto found = held.find(name);
  return found == held.end() ? nullptr : &found->second;
}

bool names_held_archive(std::string_view path) {
  size_t archive = archive_part_end(path);
  if (archive == std::string_view::npos) return false;
  const std::string_view prefix = path.substr(0, archive);
  auto& held = members();
  // Every key starting with the prefix sorts at or just after it, so the first key not below it
  // decides whether any member of that archive is held.
  auto next = held.lower_bound(prefix);
  return next != held.end() && next->first.starts_with(prefix);
}

void release_member_files() { members().clear(); }

bool read_file_head(const std::string& path, size_t limit, std::string& head) {
  if (const FileBytes* member = member_file(path)) {
    head.assign(member->data(), std::min(limit, member->size()));
    return true;
  }
  if (names_held_archive(path)) return false;
  InputFile file;
  // Cleared before opening so a failed open leaves the head empty.
  head.clear();
  if (!file.open(path)) return false;
  head.resize(limit);
  // The buffer is sized to `limit` for the read, then cut to the byte count read returns.
  head.resize(file.read(head.data(), head.size()));
  return file.error() == 0;
}

}  // namespace kestrow
