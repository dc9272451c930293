#include "layers/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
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

/// One run_ordered() call's share of the pool; every field but `held` under the pool's mutex. A step's held
/// messages are written by its worker before `done` is set and read by the calling thread after.
struct Call {
  explicit Call(const OrderedSteps& s) : steps(s), done(s.count, 0), held(s.count) {}

  const OrderedSteps& steps;
  std::condition_variable step_done;
  size_t busy = 0;     // queued or being worked
  size_t working = 0;  // being worked
  std::vector<char> done;
  std::vector<HeldMessages> held;
};

thread_local bool t_pool_worker = false;

/// The worker threads of the whole process, made as they are first needed and kept until it ends (a run
/// hands out work several times, and making a thread costs about a tenth of a millisecond on a virtual
/// machine). Never destroyed: the threads wait for work until the process is gone.
class Pool {
 public:
  /// Makes threads until there are `count` (fewer when no more can be made); how many there are.
  size_t reserve(size_t count) {
    std::lock_guard lock(mutex);
    if (threads_ >= count) return threads_;
    // Made while the interrupting signals are held back, the threads keep them blocked for good.
    SignalHold hold;
    while (threads_ < count) {
      try {
        std::thread(&Pool::loop, this).detach();
      } catch (const std::system_error&) {
        break;
      }
      ++threads_;
    }
    return threads_;
  }

  /// Queues step `i` of `call`; under `mutex`.
  void queue(Call& call, size_t i) {
    queue_.emplace_back(&call, i);
    ++call.busy;
    work_ready_.notify_one();
  }

  /// Drops the call's queued steps and waits for those being worked; under `lock` of `mutex`.
  void withdraw(Call& call, std::unique_lock<std::mutex>& lock) {
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->first == &call) {
        it = queue_.erase(it);
        --call.busy;
      } else {
        ++it;
      }
    }
    call.step_done.wait(lock, [&] { return call.working == 0; });
  }

  std::mutex mutex;

 private:
  void loop() {
    t_pool_worker = true;
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready_.wait(lock, [&] { return !queue_.empty(); });
      auto [call, i] = queue_.front();
      queue_.pop_front();
      ++call->working;
      lock.unlock();
      hold_messages(&call->held[i]);
      call->steps.work(i);
      hold_messages(nullptr);
      lock.lock();
      call->done[i] = 1;
      --call->busy;
      --call->working;
      // Under the lock: the caller may end the call, and its condition with it, once the lock is free.
      call->step_done.notify_all();
    }
  }

  std::condition_variable work_ready_;
  std::deque<std::pair<Call*, size_t>> queue_;
  size_t threads_ = 0;
};

Pool& pool() {
  static Pool* const shared = new Pool;
  return *shared;
}

}  // namespace

size_t worker_count() {
  static const size_t count = [] {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? size_t{1} : size_t{n};
  }();
  return count;
}

size_t run_ordered(const OrderedSteps& steps, size_t workers) {
  if (workers > steps.count) workers = steps.count;
  // Steps within a step are worked one after the other on its thread: the pool's threads are busy with
  // the outer steps, and none may wait for another.
  if (workers <= 1 || t_pool_worker) return run_one_by_one(steps);
  Pool& threads = pool();
  workers = std::min(workers, threads.reserve(workers));
  if (workers == 0) return run_one_by_one(steps);
  Call call(steps);

  size_t next_start = 0;
  size_t next_finish = 0;
  bool starting = true;
  std::unique_lock lock(threads.mutex);
  for (;;) {
    // Keep every worker busy: start steps in order while fewer than `workers` wait or run.
    while (starting && next_start < steps.count && call.busy < workers) {
      lock.unlock();
      bool started = steps.start(next_start);
      lock.lock();
      if (!started) {
        starting = false;
        break;
      }
      threads.queue(call, next_start++);
    }
    if (next_finish == next_start) break;  // nothing outstanding and nothing left to start
    call.step_done.wait(lock, [&] {
      return call.done[next_finish] != 0 || (starting && next_start < steps.count && call.busy < workers);
    });
    if (call.done[next_finish] == 0) continue;
    HeldMessages& held = call.held[next_finish];
    // A fatal message ends the process: no worker may still be writing then.
    if (held.has_fatal()) threads.withdraw(call, lock);
    lock.unlock();
    show_held_messages(held);
    held = {};
    bool go_on = steps.finish(next_finish);
    ++next_finish;
    lock.lock();
    if (!go_on) break;
  }
  // The steps handed out after the last one finished are dropped or waited for: they use what the caller
  // holds.
  threads.withdraw(call, lock);
  return next_finish;
}

}  // namespace kestrow
