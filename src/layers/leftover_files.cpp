/*
 * Scans the working directory once for names that parse as another process's leftover, sorts them
 * by name, then handles each regular file by whether its process still exists. A living ".old"
 * owner is skipped silently, a dead one's ".old" is reported and kept, a living ".tmp" owner's
 * file is reported and kept, and a dead one's ".tmp" is unlinked, with a warning either way.
 */
#include "layers/leftover_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "layers/report.h"

namespace kestrow {

namespace {

struct Leftover {
  std::string name;
  long pid = 0;
  bool old = false;  // ".old": a replaced file kept during a commit
};

// A run of decimal digits that fits a process number, or 0.
long number_of(std::string_view digits) {
  // A leading zero or more than 9 digits is refused; 999999999 fits a 32-bit long, so the loop
  // cannot overflow.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "kestrow-<pid>-<n>.tmp" or ".old"; false for every other name.
bool parse(std::string_view name, Leftover& leftover) {
  constexpr std::string_view kStart = "kestrow-";
  // Seven is the least after the prefix: one pid digit, a dash, one counter digit and a
  // four-character extension.
  if (!name.starts_with(kStart) || name.size() < kStart.size() + 7) return false;
  const std::string_view extension = name.substr(name.size() - 4);
  if (extension != ".tmp" && extension != ".old") return false;
  // For "kestrow-123-4.tmp" the middle is "123-4", the dash is at 3, the counter is "4" and the
  // pid is 123.
  const std::string_view middle = name.substr(kStart.size(), name.size() - kStart.size() - 4);
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view counter = middle.substr(dash + 1);
  if (counter.empty() || counter.find_first_not_of("0123456789") != std::string_view::npos) return false;
  leftover.pid = number_of(middle.substr(0, dash));
  leftover.name = name;
  leftover.old = extension == ".old";
  // A pid that number_of refuses, such as "012", gives 0 and so rejects the name.
  return leftover.pid > 0;
}

// Signal 0 only tests for the process; EPERM means it exists under another user, and errno is read
// only when kill failed.
bool process_exists(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::string size_text(off_t bytes) {
  char text[32];
  // At 1 MiB and above the size is shown in MiB: 3670016 bytes gives "3.5 MiB".
  if (bytes >= 1 << 20) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%ld bytes", static_cast<long>(bytes));
  }
  return text;
}

}  // namespace

void clean_leftover_files() {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  std::vector<Leftover> found;
  // The running process's own files are in use and are never collected.
  const long own = static_cast<long>(::getpid());
  while (const dirent* entry = ::readdir(folder)) {
    Leftover leftover;
    if (parse(entry->d_name, leftover) && leftover.pid != own) found.push_back(std::move(leftover));
  }
  ::closedir(folder);
  // readdir order is unspecified; sorting gives the same warning order on every run.
  std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  for (const Leftover& leftover : found) {
    struct stat info;
    // lstat does not follow a symbolic link, so links, directories and entries gone since the scan
    // are skipped.
    if (::lstat(leftover.name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const char* name = leftover.name.c_str();
    const std::string size = size_text(info.st_size);
    const bool exists = process_exists(leftover.pid);
    if (leftover.old && exists) continue;  // a run putting its panel in place right now
    if (leftover.old) {
      report(Warning,
             "File '%s' (%s) was left by a run (process %ld) that ended while putting its panel in place: it "
             "holds a file that run replaced. It is kept for you to check.",
             name, size.c_str(), leftover.pid);
    } else if (exists) {
      report(Warning,
             "Temporary file '%s' (%s) belongs to process %ld, which exists (a run still writing, or another "
             "program that has the number now); it is left alone.",
             name, size.c_str(), leftover.pid);
    } else if (::unlink(name) == 0) {
      report(Warning, "Removed temporary file '%s' (%s), left by a run (process %ld) that ended without removing it.",
             name, size.c_str(), leftover.pid);
    } else {
      report(Warning, "Temporary file '%s' (%s), left by a run (process %ld) that has ended, could not be removed: %s.",
             name, size.c_str(), leftover.pid, std::strerror(errno));
    }
  }
}

}  // namespace kestrow
