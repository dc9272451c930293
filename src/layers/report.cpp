#include "layers/report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kestrow {

namespace {
std::string* g_capture = nullptr;
std::atomic<size_t> g_errors{0};
thread_local HeldMessages* t_held = nullptr;

const char* prefix_of(Severity severity) {
  switch (severity) {
    case Info: return "";
    case Warning: return "WARNING: ";
    default: return "ERROR: ";
  }
}

// Writes one formatted message where it goes; a fatal one ends the process.
void show(Severity severity, const std::string& text) {
  if (severity == Error) ++g_errors;
  if (g_capture != nullptr) {
    *g_capture += severity == Info ? "INFO: " : prefix_of(severity);
    *g_capture += text;
    *g_capture += '\n';
  } else {
    // Information and diagnostics go to different streams; flushing each message keeps them in order
    // when both streams end up in one log.
    std::FILE* stream = severity == Info ? stdout : stderr;
    if (stream == stderr) std::fflush(stdout);
    std::fputs(prefix_of(severity), stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
  }
  if (severity == Fatal) {
    std::fflush(stdout);
    std::fputs("Program aborted\n", stderr);
    std::exit(1);
  }
}

void write_processing_aborted() {
  std::fflush(stdout);
  std::fputs("Processing aborted\n", stderr);
}

}  // namespace

ReportCapture::ReportCapture(std::string& into) : previous_(g_capture) { g_capture = &into; }

ReportCapture::~ReportCapture() { g_capture = previous_; }

bool HeldMessages::has_fatal() const {
  for (const HeldMessage& message : messages) {
    if (message.severity == Fatal) return true;
  }
  return false;
}

void hold_messages(HeldMessages* held) { t_held = held; }

void show_held_messages(const HeldMessages& held) {
  // Work held on this thread that ran work of its own on others: their messages join this thread's, in
  // order, and are shown with them.
  if (t_held != nullptr) {
    t_held->messages.insert(t_held->messages.end(), held.messages.begin(), held.messages.end());
    return;
  }
  for (const HeldMessage& message : held.messages) {
    if (message.aborted) {
      write_processing_aborted();
    } else {
      show(message.severity, message.text);
    }
  }
}

void report(Severity severity, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    text.assign(small, static_cast<size_t>(length));
  } else if (length >= 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);

  if (t_held != nullptr) {
    t_held->messages.push_back({severity, std::move(text)});
    return;
  }
  show(severity, text);
}

size_t errors_reported() {
  size_t held = 0;
  if (t_held != nullptr) {
    for (const HeldMessage& message : t_held->messages) held += message.severity == Error;
  }
  return g_errors.load() + held;
}

void report_processing_aborted() {
  if (t_held != nullptr) {
    t_held->messages.push_back({Info, std::string(), true});
    return;
  }
  write_processing_aborted();
}

}  // namespace kestrow
