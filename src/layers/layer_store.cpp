#include "layers/layer_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "layers/input_files.h"
#include "layers/member_files.h"
#include "layers/text.h"

namespace kestrow {

LayerFile* LayerStore::create(std::string_view name, FileType type) {
  auto file = std::make_unique<LayerFile>();
  file->name = std::string(name);
  file->type = type;
  file->sequence = next_sequence_++;
  LayerFile* result = file.get();
  if (type == FileType::Gerber) {
    files_.insert(files_.begin(), std::move(file));
  } else {
    files_.push_back(std::move(file));
  }
  return result;
}

void LayerStore::take(LayerStore& other) {
  // The other store's Gerber files stand at its front, newest first, as they would here; the rest in order.
  // Numbered here in the order the other store met them.
  std::vector<LayerFile*> met;
  for (const auto& file : other.files_) met.push_back(file.get());
  std::sort(met.begin(), met.end(), [](const LayerFile* a, const LayerFile* b) { return a->sequence < b->sequence; });
  for (LayerFile* file : met) file->sequence = next_sequence_++;
  auto first_other = other.files_.begin();
  while (first_other != other.files_.end() && (*first_other)->type == FileType::Gerber) ++first_other;
  files_.insert(files_.begin(), std::make_move_iterator(other.files_.begin()), std::make_move_iterator(first_other));
  files_.insert(files_.end(), std::make_move_iterator(first_other), std::make_move_iterator(other.files_.end()));
  other.files_.clear();
}

void LayerStore::remove(const LayerFile* file) {
  auto at = std::find_if(files_.begin(), files_.end(), [file](const auto& held) { return held.get() == file; });
  if (at != files_.end()) files_.erase(at);
}

LayerFile* LayerStore::find(std::string_view name) const {
  for (const auto& file : files_) {
    if (equals_ignore_case(file->name, name)) return file.get();
  }
  return nullptr;
}

size_t insert_line(LayerFile& file, size_t before, std::string_view text) {
  if (before > file.lines.size()) before = file.lines.size();
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(before), LayerLine{file.keep(text)});
  if (before < file.header_count) ++file.header_count;
  return before;
}

void append_line(LayerFile& file, std::string_view text) { file.lines.push_back(LayerLine{file.keep(text)}); }

bool remove_line(LayerFile& file, size_t index) {
  if (index >= file.lines.size()) return false;
  file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void clear_lines(LayerFile& file) { file.lines.clear(); }

bool write_header(OutputFile& out, const LayerFile& file) {
  size_t n = std::min(file.header_count, file.lines.size());
  for (size_t i = 0; i < n; ++i) out.line(file.lines[i].text);
  return out.ok();
}

namespace {
// Only regular files are read (see InputFile): a device or a FIFO has no length and may never end.
template <class Bytes>
bool read_whole_file(const std::string& path, Bytes& bytes) {
  if (const FileBytes* member = member_file(path)) {
    bytes.assign(member->data(), member->size());
    return true;
  }
  if (names_held_archive(path)) {
    // A path inside an archive that lacks the member: never looked for on disk.
    errno = ENOENT;
    return false;
  }
  InputFile file;
  if (!file.open(path)) {
    // What is not a regular file has no errno of its own; its kind is told by whoever checked it first.
    errno = file.error() != 0 ? file.error() : std::strcmp(file.kind(), "a directory") == 0 ? EISDIR : EINVAL;
    return false;
  }
  bytes.clear();
  file.read_on(bytes);
  if (file.error() != 0) {
    errno = file.error();
    return false;
  }
  return true;
}
}  // namespace

bool read_file_bytes(const std::string& path, std::string& bytes) { return read_whole_file(path, bytes); }

bool read_file_bytes(const std::string& path, FileBytes& bytes) { return read_whole_file(path, bytes); }

}  // namespace kestrow
