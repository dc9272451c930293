#pragma once
// The files a run reads, known by identity (device and inode) and not only by name, so that no output
// replaces one of them under another name: a response file, a job file, a layer reached through a link or
// a second hard link. Every reader of a run's input notes the file it opened here; the loaders of a job
// file's list do so on several threads at once.

#include <cstdio>
#include <optional>
#include <string>

namespace kestrow {

/// Records the file open on `descriptor` as an input of the run, under the name it was opened by.
void note_input_file(int descriptor, const std::string& name);
void note_input_file(std::FILE* file, const std::string& name);

/// The name of the recorded input that `path` names, through a symbolic link or not; nothing when `path`
/// names no file the run read (or no file at all).
std::optional<std::string> input_file_at(const std::string& path);

/// Forgets every recorded input (for tests).
void forget_input_files();

}  // namespace kestrow
