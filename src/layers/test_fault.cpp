/*
 * Parses the KESTROW_TEST_FAULT setting once into at most four faults and fires them at chosen
 * moments. At each moment a caller calls test_fault_error(), which counts the occurrence across
 * all threads and may return an error number, then test_fault_after(), which may raise a signal or
 * throw std::bad_alloc for that same occurrence.
 */
#include "layers/test_fault.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace kestrow {

namespace {

enum class FaultKind { None, Signal, Memory, Error };

struct Fault {
  FaultKind kind = FaultKind::None;
  int number = 0;  // the signal or the error
  FaultMoment moment = FaultMoment::Create;
  long occurrence = 1;
};

struct Named {
  const char* name;
  int number;
};

constexpr Named kSignals[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                              {"SIGPIPE", SIGPIPE}, {"SIGXFSZ", SIGXFSZ}, {"SIGKILL", SIGKILL}};
constexpr Named kErrors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                             {"EFBIG", EFBIG}, {"EACCES", EACCES}, {"EPERM", EPERM},
                             {"EROFS", EROFS}, {"EBUSY", EBUSY},   {"ENAMETOOLONG", ENAMETOOLONG},
                             {"EXDEV", EXDEV}};

// Reads one "<fault>@<moment>[:<n>]"; for example "ENOSPC@close:3" gives an Error fault with
// ENOSPC at the third Close. A missing '@', an unknown moment or an n below 1 (atol gives 0 for
// non-numeric text) yields the empty fault; an unknown fault name keeps kind None.
Fault parse(const char* text) {
  Fault fault;
  if (text == nullptr) return fault;
  std::string_view value(text);
  const size_t at = value.find('@');
  if (at == std::string_view::npos) return fault;
  const std::string_view what = value.substr(0, at);
  std::string_view moment = value.substr(at + 1);
  if (const size_t colon = moment.find(':'); colon != std::string_view::npos) {
    fault.occurrence = std::atol(std::string(moment.substr(colon + 1)).c_str());
    moment = moment.substr(0, colon);
  }
  if (moment == "create") {
    fault.moment = FaultMoment::Create;
  } else if (moment == "close") {
    fault.moment = FaultMoment::Close;
  } else if (moment == "link") {
    fault.moment = FaultMoment::Link;
  } else if (moment == "rename") {
    fault.moment = FaultMoment::Rename;
  } else {
    return Fault{};
  }
  if (what == "oom") fault.kind = FaultKind::Memory;
  for (const Named& s : kSignals) {
    if (what == s.name) {
      fault.kind = FaultKind::Signal;
      fault.number = s.number;
    }
  }
  for (const Named& e : kErrors) {
    if (what == e.name) {
      fault.kind = FaultKind::Error;
      fault.number = e.number;
    }
  }
  if (fault.occurrence < 1) return Fault{};
  return fault;
}

// Up to four faults, separated by commas.
constexpr size_t kMaxFaults = 4;

struct Faults {
  Fault list[kMaxFaults];
  bool any = false;
};

// Splits on commas into at most four entries; text past the fourth is ignored and an empty piece
// parses as no fault. `any` lets the hooks return at once.
Faults parse_all(const char* text) {
  Faults faults;
  if (text == nullptr) return faults;
  std::string_view rest(text);
  for (size_t i = 0; i < kMaxFaults && !rest.empty(); ++i) {
    const size_t comma = rest.find(',');
    faults.list[i] = parse(std::string(rest.substr(0, comma)).c_str());
    faults.any = faults.any || faults.list[i].kind != FaultKind::None;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return faults;
}

const Faults& faults() {
  // Parsed once, on the first call from any thread, as a function-local static.
  static const Faults chosen = parse_all(std::getenv("KESTROW_TEST_FAULT"));
  return chosen;
}

// Per-moment occurrence counts shared by all threads, indexed by the FaultMoment value.
std::atomic<long> g_counts[4];
// The occurrence test_fault_error() last counted, per moment, on this thread.
thread_local long t_last[4];

}  // namespace

int test_fault_error(FaultMoment moment) {
  const Faults& chosen = faults();
  if (!chosen.any) return 0;
  const int index = static_cast<int>(moment);
  // The thread keeps the number it drew, so test_fault_after() matches its own occurrence even if
  // another thread counts the same moment in between.
  t_last[index] = ++g_counts[index];
  for (const Fault& f : chosen.list) {
    if (f.kind == FaultKind::Error && f.moment == moment && f.occurrence == t_last[index]) return f.number;
  }
  return 0;
}

void test_fault_after(FaultMoment moment) {
  const Faults& chosen = faults();
  if (!chosen.any) return;
  for (const Fault& f : chosen.list) {
    // No counting here: the occurrence is the one this thread's last test_fault_error() took for
    // the moment.
    if (f.moment != moment || f.occurrence != t_last[static_cast<int>(moment)]) continue;
    // To the process, not the thread: a worker thread keeps the interrupting signals blocked.
    if (f.kind == FaultKind::Signal) kill(getpid(), f.number);
    // What a failed allocation throws (an allocation too large to succeed would be stopped by the
    // sanitizers' allocator before it fails); tools/fault_cases.sh meets real ones under a memory limit.
    if (f.kind == FaultKind::Memory) throw std::bad_alloc();
  }
}

}  // namespace kestrow
