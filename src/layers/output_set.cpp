#include "layers/output_set.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kestrow {

OutputSet::~OutputSet() { discard(); }

bool OutputSet::open(OutputFile& out, const std::string& name) {
  std::string temporary;
  std::FILE* file = create_temporary_file(temporary);
  if (file == nullptr) return false;
  entries_.push_back({temporary, name});
  out.attach(file);
  return true;
}

bool OutputSet::write(const std::string& name, std::string_view bytes) {
  OutputFile out;
  if (!open(out, name)) return false;
  out.put(bytes);
  return out.close();
}

bool OutputSet::commit(std::string& failed) {
  SignalHold hold;
  // A directory in an output's place would stop the renames half way, with part of the panel replaced.
  for (const Entry& entry : entries_) {
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(entry.name, error))) {
      failed = entry.name;
      return false;
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (std::rename(entries_[i].temporary.c_str(), entries_[i].name.c_str()) != 0) {
      failed = entries_[i].name;
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<long>(i));
      return false;
    }
    forget_temporary_file(entries_[i].temporary);
  }
  entries_.clear();
  return true;
}

void OutputSet::discard() {
  SignalHold hold;
  for (const Entry& entry : entries_) {
    std::remove(entry.temporary.c_str());
    forget_temporary_file(entry.temporary);
  }
  entries_.clear();
}

}  // namespace kestrow
