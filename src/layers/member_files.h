#pragma once
// Input files held in memory instead of on disk: the members of the zip archives among the inputs. A member
// is named "<archive>:<path inside the archive>" ("boards.zip:gerber/board.gtl"), and every reader of an
// input asks here before it opens a file, so a member is read exactly as a file of the same bytes would be.
//
// Members are added on the main thread while no file is being loaded; the loaders may then read them from
// several threads at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "layers/big_buffer.h"

namespace kestrow {

/// Whether `path` ends in ".zip" (any letter case): such an input is read as an archive of input files.
bool is_archive_name(std::string_view path);

/// Where the file name in `path` starts: after its last "/" or "\", or after the "<archive>.zip:" that
/// begins a member's name, whichever comes later.
size_t file_name_start(std::string_view path);

/// A path inside an archive in the one form members are known by: "/" between folders, no empty or "."
/// parts, and a ".." part taking away the folder before it (".." parts at the start are kept).
std::string normal_member_path(std::string_view path);

/// Holds `bytes` as the member `name` ("<archive>:<normal member path>"); a member of that name already
/// held keeps its bytes, and false says so.
bool hold_member_file(const std::string& name, FileBytes bytes);

/// The member that `path` names, written in the normal form or not ("a.zip:x/./y.gbr" names
/// "a.zip:x/y.gbr"): its name as held, or nothing when no member has that name.
std::optional<std::string> member_file_name(std::string_view path);

/// The bytes of the member named exactly `name`, or nullptr. They stay until release_member_files().
const FileBytes* member_file(std::string_view name);

/// Whether `path` begins with the "<archive>.zip:" of an archive whose members are held: such a path
/// names a member or nothing, and is never looked for on disk.
bool names_held_archive(std::string_view path);

/// Forgets every member and gives its memory back. Names read from them stay valid (they are copies).
void release_member_files();

/// The first `limit` bytes (fewer when the file is shorter) of the input `path`, a member or a file on
/// disk; false when it cannot be opened or read.
bool read_file_head(const std::string& path, size_t limit, std::string& head);

}  // namespace kestrow
