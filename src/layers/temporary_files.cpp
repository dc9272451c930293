#include "layers/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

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

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_caught[3] = {false, false, false};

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

extern "C" void on_interrupt(int signal_number) {
  bool any = false;
  for (const Slot& slot : g_slots) any = any || slot.used != 0;
  remove_temporary_files();
  const char* name = signal_number == SIGINT ? "SIGINT" : signal_number == SIGTERM ? "SIGTERM" : "SIGHUP";
  write_text("ERROR: Interrupted by ");
  write_text(name);
  write_text(any ? ": the unfinished panel files were removed, no existing file was changed.\n" : ".\n");
  // End the way the signal would have ended the process, so the caller sees which one it was.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void remove_on_exit() { remove_temporary_files(); }

[[noreturn]] void remove_on_terminate() {
  remove_temporary_files();
  std::abort();
}

void install_exit_hooks() {
  if (g_hooks_installed) return;
  g_hooks_installed = true;
  // A fatal message ends the process through exit(), past every destructor.
  std::atexit(remove_on_exit);
  std::set_terminate(remove_on_terminate);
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
  if (slot == nullptr) return nullptr;
  // Held back so that a signal never sees a slot whose file is not (yet) ours: the name may belong to a
  // user's file until the exclusive create has succeeded.
  SignalHold hold;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    char candidate[kNameSize];
    std::snprintf(candidate, sizeof candidate, "kestrow-%ld-%lu.tmp", static_cast<long>(::getpid()), g_counter++);
    std::FILE* file = std::fopen(candidate, "wbx");
    if (file != nullptr) {
      std::memcpy(slot->name, candidate, sizeof candidate);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot->used = 1;
      name = candidate;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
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

InterruptGuard::InterruptGuard() {
  for (size_t i = 0; i < 3; ++i) {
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
}

InterruptGuard::~InterruptGuard() {
  for (size_t i = 0; i < 3; ++i) {
    if (g_caught[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_caught[i] = false;
  }
}

// Holds may nest; only the outermost one changes the signal mask and puts the earlier mask back.
namespace {
sigset_t g_held_mask;
int g_hold_depth = 0;
}  // namespace

SignalHold::SignalHold() {
  if (g_hold_depth++ > 0) return;
  sigset_t set = interrupting_signals();
  sigprocmask(SIG_BLOCK, &set, &g_held_mask);
}

SignalHold::~SignalHold() {
  if (--g_hold_depth > 0) return;
  sigprocmask(SIG_SETMASK, &g_held_mask, nullptr);
}

}  // namespace kestrow
