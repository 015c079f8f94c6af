#pragma once
#include <cstddef>
#include <functional>

namespace vornis {

/// Runs numbered tasks on a few threads started for the call. The tasks
/// are handed out in index order, each to the next idle thread, so a slow
/// task or a busy core delays only its own. While they run, the calling
/// thread calls poll() after each task and at least every
/// POLL_MILLISECONDS (to report progress); when
/// poll() answers false, no further task is started and run() returns once
/// the running ones are done (they should watch a stop flag of the
/// caller's). An exception thrown by a task is kept, and the one of the
/// lowest index is rethrown by run() after every thread has ended.
///
/// Cost: one thread start per thread and call (tens of microseconds), so
/// callers keep a single-thread path for small inputs.
class WorkerThreads {
 public:
  /// How many threads run() uses at most.
  static constexpr unsigned MAX_THREADS = 8;
  static constexpr int POLL_MILLISECONDS = 20;

  /// The threads worth starting on this machine: its hardware threads,
  /// at most MAX_THREADS, at least 1.
  static unsigned available();

  /// Runs task(0) ... task(count - 1) on up to threads threads (1: on the
  /// calling thread, poll() between tasks). Returns whether every task was
  /// started (false: poll() stopped the run).
  static bool run(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
                  const std::function<bool()>& poll = {});
};

}  // namespace vornis
