#include "layers/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "layers/member_files.h"
#include "layers/report.h"

namespace kestrow {

namespace {

struct Recorded {
  dev_t device;
  ino_t inode;
  std::string name;
};

std::mutex g_mutex;
std::vector<Recorded> g_inputs;
std::map<std::string, size_t, std::less<>> g_openings;  // by the name opened

std::optional<std::string> recorded(const struct stat& info) {
  std::lock_guard lock(g_mutex);
  for (const Recorded& input : g_inputs) {
    if (input.device == info.st_dev && input.inode == info.st_ino) return input.name;
  }
  return std::nullopt;
}

const char* kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool InputFile::open(const std::string& path) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  size_ = 0;
  error_ = 0;
  kind_ = "";
  {
    std::lock_guard lock(g_mutex);
    ++g_openings[path];
  }
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. A regular file reads the same
  // with or without it.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = errno;
    // A socket cannot be opened at all (ENXIO), nor a FIFO or device the user may not read: what it is
    // tells more than why the opening failed.
    if (const char* kind = irregular_file_kind(path)) {
      kind_ = kind;
      error_ = 0;
    }
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  if (const char* kind = kind_of_mode(info.st_mode)) {
    kind_ = kind;
    ::close(fd);
    return false;
  }
  descriptor_ = fd;
  size_ = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  identity_ = {info.st_dev, info.st_ino};
  note_input_file(fd, path);
  return true;
}

size_t InputFile::read(char* into, size_t room) {
  size_t done = 0;
  while (done < room && descriptor_ >= 0) {
    ssize_t got = ::read(descriptor_, into + done, room - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::string_view InputBytes::head(size_t limit) {
  if (file != nullptr && bytes.size() < limit) {
    const bool ended = file->read_on(bytes, limit);
    error = file->error();
    if (ended) file.reset();
  }
  if (!ok()) return {};
  return std::string_view(bytes).substr(0, std::min(limit, bytes.size()));
}

bool InputBytes::read_whole() {
  head(static_cast<size_t>(-1));
  return ok();
}

InputBytes open_input(const std::string& path) {
  InputBytes input;
  if (const FileBytes* member = member_file(path)) {
    input.member = true;
    input.bytes.assign(member->data(), member->size());
    return input;
  }
  if (names_held_archive(path)) {
    // A path inside an archive that lacks the member.
    input.error = ENOENT;
    return input;
  }
  auto file = std::make_unique<InputFile>();
  if (!file->open(path)) {
    input.kind = file->kind();
    // What is not a regular file has no errno of its own.
    input.error = file->error() != 0 ? file->error() : std::strcmp(file->kind(), "a directory") == 0 ? EISDIR : EINVAL;
    return input;
  }
  input.file = std::move(file);
  return input;
}

InputBytes read_input(const std::string& path) {
  InputBytes input = open_input(path);
  input.read_whole();
  return input;
}

InputBytes read_input(std::unique_ptr<InputFile> file) {
  InputBytes input;
  input.file = std::move(file);
  input.read_whole();
  return input;
}

size_t input_openings(const std::string& path) {
  std::lock_guard lock(g_mutex);
  auto found = g_openings.find(path);
  return found == g_openings.end() ? 0 : found->second;
}

const char* irregular_file_kind(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return nullptr;
  return kind_of_mode(info.st_mode);
}

bool check_regular_input(const std::string& path, const char* what) {
  const char* kind = irregular_file_kind(path);
  if (kind == nullptr) return true;
  report(Error, "%s '%s' is %s, not a regular file; it is not read.", what, path.c_str(), kind);
  return false;
}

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
  g_openings.clear();
}

}  // namespace kestrow
