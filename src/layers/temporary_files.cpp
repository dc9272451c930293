#include "layers/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "layers/test_fault.h"

namespace kestrow {

namespace {

// A name is "kestrow-<pid>-<counter>.tmp": short, and fixed in size so the table needs no allocation.
constexpr size_t kNameSize = 48;

/// One entry of the table: a name and whether it is in use. The handler reads `used` before the name, and
/// the name is complete before `used` is set.
struct Slot {
  char name[kNameSize];
  volatile std::sig_atomic_t used;
};

Slot g_slots[kMaxTemporaryFiles];
unsigned long g_counter = 0;
bool g_hooks_installed = false;
volatile std::sig_atomic_t g_committed = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
bool g_caught[kSignalCount] = {};
struct sigaction g_previous_xfsz;
std::terminate_handler g_previous_terminate = nullptr;

sigset_t interrupting_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

void write_text(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t done = ::write(2, text, length);
    if (done <= 0) return;
    text += done;
    length -= static_cast<size_t>(done);
  }
}

bool any_temporary_file() {
  for (const Slot& slot : g_slots) {
    if (slot.used != 0) return true;
  }
  return false;
}

// The end of the one message a run that ends from outside prints: what it leaves on disk.
void write_what_is_on_disk(bool removed) {
  if (g_committed != 0) {
    write_text(" after the panel was complete: every panel file is in place.\n");
  } else {
    write_text(removed ? ": the unfinished panel files were removed, no existing file was changed.\n" : ".\n");
  }
}

void set_action(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "SIGPIPE";
  }
}

extern "C" void on_interrupt(int signal_number) {
  const int saved_errno = errno;
  // The stream that went away may be the one the message goes to: that write must not call again.
  if (signal_number == SIGPIPE) set_action(SIGPIPE, SIG_IGN);
  if (g_committed != 0) {
    // The panel is complete and in place: the run has only its last line to print.
    write_text("WARNING: Interrupted by ");
    write_text(signal_name(signal_number));
    write_what_is_on_disk(false);
    errno = saved_errno;
    return;
  }
  const bool any = any_temporary_file();
  remove_temporary_files();
  write_text("ERROR: Interrupted by ");
  write_text(signal_name(signal_number));
  write_what_is_on_disk(any);
  // End the way the signal would have ended the process, so the caller sees which one it was.
  set_action(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void remove_on_exit() { remove_temporary_files(); }

// An exception nobody catches: most likely memory ran out (on any thread). Nothing here allocates.
[[noreturn]] void on_terminate() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  bool memory = false;
  const char* what = nullptr;
  if (std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      memory = true;
    } catch (const std::exception& other) {
      what = other.what();
    } catch (...) {
    }
  }
  const bool any = any_temporary_file();
  remove_temporary_files();
  if (memory) {
    write_text("ERROR: Out of memory");
  } else {
    write_text("ERROR: Internal error");
    if (what != nullptr) {
      write_text(" (");
      write_text(what);
      write_text(")");
    }
  }
  write_what_is_on_disk(any);
  write_text("Program aborted\n");
  _exit(1);
}

void install_exit_hooks() {
  if (g_hooks_installed) return;
  g_hooks_installed = true;
  // A fatal message ends the process through exit(), past every destructor.
  std::atexit(remove_on_exit);
}

}  // namespace

std::FILE* create_temporary_file(std::string& name) {
  install_exit_hooks();
  Slot* slot = nullptr;
  for (Slot& candidate : g_slots) {
    if (candidate.used == 0) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) {
    errno = EMFILE;
    return nullptr;
  }
  if (const int fault = test_fault_error(FaultMoment::Create)) {
    errno = fault;
    return nullptr;
  }
  std::FILE* file = nullptr;
  {
    // Held back so that a signal never sees a slot whose file is not (yet) ours: the name may belong to a
    // user's file until the exclusive create has succeeded.
    SignalHold hold;
    for (int attempt = 0; attempt < 10000 && file == nullptr; ++attempt) {
      char candidate[kNameSize];
      std::snprintf(candidate, sizeof candidate, "kestrow-%ld-%lu.tmp", static_cast<long>(::getpid()), g_counter++);
      file = std::fopen(candidate, "wbx");
      if (file != nullptr) {
        std::memcpy(slot->name, candidate, sizeof candidate);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot->used = 1;
        name = candidate;
      } else if (errno != EEXIST) {
        return nullptr;
      }
    }
  }
  if (file == nullptr) {
    errno = EEXIST;
    return nullptr;
  }
  test_fault_after(FaultMoment::Create);
  return file;
}

std::string next_temporary_name(const char* extension) {
  char name[kNameSize];
  std::snprintf(name, sizeof name, "kestrow-%ld-%lu.%s", static_cast<long>(::getpid()), g_counter++, extension);
  return name;
}

void forget_temporary_file(const std::string& name) {
  for (Slot& slot : g_slots) {
    if (slot.used != 0 && name == slot.name) slot.used = 0;
  }
}

void remove_temporary_files() {
  for (Slot& slot : g_slots) {
    if (slot.used == 0) continue;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ::unlink(slot.name);
    slot.used = 0;
  }
}

void mark_outputs_committed() { g_committed = 1; }

InterruptGuard::InterruptGuard() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_mask = interrupting_signals();
    g_caught[i] = sigaction(kSignals[i], &action, &g_previous[i]) == 0;
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (g_caught[i] && g_previous[i].sa_handler == SIG_IGN) {
      sigaction(kSignals[i], &g_previous[i], nullptr);
      g_caught[i] = false;
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &g_previous_xfsz);
  g_previous_terminate = std::set_terminate(on_terminate);
}

InterruptGuard::~InterruptGuard() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (g_caught[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_caught[i] = false;
  }
  sigaction(SIGXFSZ, &g_previous_xfsz, nullptr);
  std::set_terminate(g_previous_terminate);
}

// Holds may nest; only the outermost one changes the signal mask and puts the earlier mask back.
namespace {
sigset_t g_held_mask;
int g_hold_depth = 0;
}  // namespace

SignalHold::SignalHold() {
  if (g_hold_depth++ > 0) return;
  sigset_t set = interrupting_signals();
  pthread_sigmask(SIG_BLOCK, &set, &g_held_mask);
}

SignalHold::~SignalHold() {
  if (--g_hold_depth > 0) return;
  pthread_sigmask(SIG_SETMASK, &g_held_mask, nullptr);
}

}  // namespace kestrow
