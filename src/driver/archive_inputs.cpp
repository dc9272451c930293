#include "driver/archive_inputs.h"

#include <algorithm>
#include <optional>

#include "archive/zip_reader.h"
#include "layers/member_files.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

bool named_as_job_file(const std::string& name) {
  constexpr std::string_view kExtension = ".gbrjob";
  return name.size() > kExtension.size() &&
         equals_ignore_case(std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
}

}  // namespace

bool load_archive(const std::string& path, InputBytes input, const LayerStore& store,
                  std::vector<std::string>& archives, const std::function<bool(const std::string&)>& load) {
  for (const std::string& known : archives) {
    if (equals_ignore_case(known, path)) {
      report(Error, "File '%s' is included multiple times, it is skipped.", path.c_str());
      return true;
    }
  }
  archives.push_back(path);
  std::optional<std::vector<ArchiveMember>> members;
  if (!input.read_whole()) {
    report(Error, "Failed to open file '%s'.", path.c_str());
    return false;
  }
  members = read_zip_archive(path, input.bytes.data(), input.bytes.size());
  // The archive's bytes go before its members are loaded: only the unpacked members are held.
  FileBytes().swap(input.bytes);
  if (!members) return false;
  std::vector<std::string> names;
  for (ArchiveMember& member : *members) {
    // An archive inside an archive could hold itself: unpacking would never end.
    if (is_archive_name(member.name)) {
      report(Error, "Member '%s' is an archive inside the archive; unpack it first.", member.name.c_str());
      return false;
    }
    names.push_back(member.name);
    if (!hold_member_file(member.name, std::move(member.bytes))) {
      report(Error, "File '%s' is included multiple times.", member.name.c_str());
      return false;
    }
  }
  members.reset();
  report(Info, "Archive '%s' holds %zu files.", path.c_str(), names.size());
  std::sort(names.begin(), names.end());
  std::stable_partition(names.begin(), names.end(), named_as_job_file);
  // Every member that cannot be loaded is named before the run ends, as loose files are.
  bool loaded = true;
  for (const std::string& name : names) {
    // A job file has brought the members it lists already.
    if (!named_as_job_file(name) && store.find(name) != nullptr) continue;
    if (!load(name)) loaded = false;
  }
  return loaded;
}

}  // namespace kestrow
