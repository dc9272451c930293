#include "layers/ordered_work.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "layers/report.h"
#include "layers/temporary_files.h"

namespace kestrow {

namespace {

size_t run_one_by_one(const OrderedSteps& steps) {
  for (size_t i = 0; i < steps.count; ++i) {
    if (!steps.start(i)) return i;
    steps.work(i);
    if (!steps.finish(i)) return i + 1;
  }
  return steps.count;
}

/// What the calling thread and the workers share; every field but `held` under `mutex`. A step's held
/// messages are written by its worker before `done` is set and read by the calling thread after.
struct Shared {
  explicit Shared(size_t count) : done(count, 0), held(count) {}

  std::mutex mutex;
  std::condition_variable work_ready;  // a step was queued, or the workers are to stop
  std::condition_variable step_done;
  std::deque<size_t> queue;  // started, not yet taken by a worker
  size_t busy = 0;           // queued or being worked
  bool closing = false;
  std::vector<char> done;
  std::vector<HeldMessages> held;
};

void worker_loop(const OrderedSteps& steps, Shared& shared) {
  for (;;) {
    size_t i = 0;
    {
      std::unique_lock lock(shared.mutex);
      shared.work_ready.wait(lock, [&] { return shared.closing || !shared.queue.empty(); });
      if (shared.closing) return;
      i = shared.queue.front();
      shared.queue.pop_front();
    }
    hold_messages(&shared.held[i]);
    steps.work(i);
    hold_messages(nullptr);
    {
      std::lock_guard lock(shared.mutex);
      shared.done[i] = 1;
      --shared.busy;
    }
    shared.step_done.notify_one();
  }
}

/// The worker threads; stopped and joined when the object goes away. Queued steps not yet taken are
/// dropped then, a step being worked is waited for.
class Workers {
 public:
  Workers(const OrderedSteps& steps, Shared& shared, size_t count) : shared_(shared) {
    // Made while the interrupting signals are held back, the threads keep them blocked for good.
    SignalHold hold;
    for (size_t i = 0; i < count; ++i) {
      try {
        threads_.emplace_back(worker_loop, std::cref(steps), std::ref(shared));
      } catch (const std::system_error&) {
        break;  // fewer threads than asked for; the caller checks how many there are
      }
    }
  }
  ~Workers() { stop(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  size_t size() const { return threads_.size(); }

  /// Drops the queued steps, waits for the ones being worked and ends the threads.
  void stop() {
    {
      std::lock_guard lock(shared_.mutex);
      shared_.closing = true;
      shared_.queue.clear();
    }
    shared_.work_ready.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  Shared& shared_;
  std::vector<std::thread> threads_;
};

}  // namespace

size_t worker_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

size_t run_ordered(const OrderedSteps& steps, size_t workers) {
  if (workers > steps.count) workers = steps.count;
  if (workers <= 1) return run_one_by_one(steps);
  Shared shared(steps.count);
  Workers threads(steps, shared, workers);
  if (threads.size() == 0) return run_one_by_one(steps);
  workers = threads.size();

  size_t next_start = 0;
  size_t next_finish = 0;
  bool starting = true;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    // Keep every worker busy: start steps in order while fewer than `workers` wait or run.
    while (starting && next_start < steps.count && shared.busy < workers) {
      lock.unlock();
      bool started = steps.start(next_start);
      lock.lock();
      if (!started) {
        starting = false;
        break;
      }
      shared.queue.push_back(next_start++);
      ++shared.busy;
      shared.work_ready.notify_one();
    }
    if (next_finish == next_start) break;  // nothing outstanding and nothing left to start
    shared.step_done.wait(lock, [&] {
      return shared.done[next_finish] != 0 || (starting && next_start < steps.count && shared.busy < workers);
    });
    if (shared.done[next_finish] == 0) continue;
    lock.unlock();
    HeldMessages& held = shared.held[next_finish];
    // A fatal message ends the process: no worker may still be writing then.
    if (held.has_fatal()) threads.stop();
    show_held_messages(held);
    held = {};
    bool go_on = steps.finish(next_finish);
    ++next_finish;
    lock.lock();
    if (!go_on) break;
  }
  return next_finish;
}

}  // namespace kestrow
