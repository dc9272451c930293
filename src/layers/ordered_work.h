#pragma once
// Independent steps of work (the output files of a run) done on several threads at once, while everything
// a user can see happens as if they were done one after the other: every step is started and finished in
// order on the calling thread, and what a step reports is shown between its start and its finish.

#include <cstddef>
#include <functional>

namespace kestrow {

/// A sequence of steps for run_ordered(): `count` steps, each started, worked and finished.
struct OrderedSteps {
  size_t count = 0;
  /// Runs on the calling thread, in step order, before step i is handed out; false ends the sequence
  /// before step i (the steps started earlier are still worked and finished).
  std::function<bool(size_t i)> start;
  /// Runs on a worker thread. What it reports is held (see hold_messages()) and shown before finish(i).
  std::function<void(size_t i)> work;
  /// Runs on the calling thread, in step order, after step i's messages were shown; false ends the
  /// sequence after step i. It must not end the process (a fatal message) while workers run: it returns
  /// false and the caller reports after run_ordered() is back.
  std::function<bool(size_t i)> finish;
};

/// Runs `steps` on up to `workers` threads besides the calling one (at most one per step; all on the
/// calling thread, without holding messages, when that is one or fewer, when no thread can be made, or when
/// called from a step's work, which then holds their messages with its own). The threads are the process's
/// own, made once and handed work by every call. When
/// the sequence ends early, the steps handed out after the last finished one are waited for or dropped
/// unworked; their messages are not shown and they are not finished. At most `workers` steps are started
/// and not yet worked at any time. The workers never take SIGINT, SIGTERM, SIGHUP or SIGPIPE, so the calling
/// thread's SignalHold keeps its meaning. Returns the number of steps finished.
size_t run_ordered(const OrderedSteps& steps, size_t workers);

/// The number of worker threads that fills the machine: its processor count, at least one.
size_t worker_count();

}  // namespace kestrow
