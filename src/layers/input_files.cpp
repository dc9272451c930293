#include "layers/input_files.h"

#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace kestrow {

namespace {

struct InputFile {
  dev_t device;
  ino_t inode;
  std::string name;
};

std::mutex g_mutex;
std::vector<InputFile> g_inputs;

std::optional<std::string> recorded(const struct stat& info) {
  std::lock_guard lock(g_mutex);
  for (const InputFile& input : g_inputs) {
    if (input.device == info.st_dev && input.inode == info.st_ino) return input.name;
  }
  return std::nullopt;
}

}  // namespace

void note_input_file(int descriptor, const std::string& name) {
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0) return;
  if (recorded(info)) return;
  std::lock_guard lock(g_mutex);
  g_inputs.push_back({info.st_dev, info.st_ino, name});
}

void note_input_file(std::FILE* file, const std::string& name) {
  if (file != nullptr) note_input_file(fileno(file), name);
}

std::optional<std::string> input_file_at(const std::string& path) {
  struct stat info;
  // The name itself, and what it leads to when it is a symbolic link: the rename would replace only the
  // link, but whoever made it meant the input.
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (auto name = recorded(info)) return name;
  if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0) return recorded(info);
  return std::nullopt;
}

void forget_input_files() {
  std::lock_guard lock(g_mutex);
  g_inputs.clear();
}

}  // namespace kestrow
