/*
 * Runs indexed tasks inline when one thread is enough, otherwise on a pool started and joined
 * within the call. Pool threads draw indices from an atomic counter while the calling thread waits
 * on a condition variable, polls, and raises the stop flag.
 */
#include "WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vornis {

unsigned WorkerThreads::available() {
  unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the number is unknown; the lower bound turns that
  // into 1.
  return std::clamp(hardware, 1u, MAX_THREADS);
}

bool WorkerThreads::run(std::size_t count, unsigned threads,
                        const std::function<void(std::size_t)>& task,
                        const std::function<bool()>& poll) {
  // One slot per task, sized beforehand: an index goes to a single thread, so slots are written
  // without the mutex, and join() makes them visible to rethrowFirst().
  std::vector<std::exception_ptr> errors(count);
  auto rethrowFirst = [&errors]() {
    for (std::exception_ptr& error : errors)
      if (error) std::rethrow_exception(error);
  };
  // A count of 3 with 8 threads gives 3; a count of 0 gives 0, which takes the inline path and
  // returns true.
  threads = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      if (poll && !poll()) return false;
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
    rethrowFirst();
    return true;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = threads;
  std::size_t completed = 0;
  auto work = [&]() {
    for (;;) {
      if (stopped.load(std::memory_order_relaxed)) break;
      std::size_t i = next.fetch_add(1);
      if (i >= count) break;
      try {
        task(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
      // The caller polls after each task too.
      std::lock_guard<std::mutex> lock(mutex);
      ++completed;
      finished.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) finished.notify_one();
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (...) {
    // No thread could be started: the ones that did finish the work.
    std::lock_guard<std::mutex> lock(mutex);
    // Threads that never started will not count themselves out. With 4 wanted and 2 started,
    // running drops by 2; otherwise the wait below would not end.
    running -= threads - static_cast<unsigned>(pool.size());
    if (pool.empty()) {
      for (std::size_t i = 0; i < count; ++i) {
        try {
          task(i);
        } catch (...) {
          errors[i] = std::current_exception();
        }
      }
    }
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    std::size_t polled = 0;
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(POLL_MILLISECONDS),
                        [&]() { return running == 0 || completed != polled; });
      // Remembers the count already seen, so that only newer completions end the next wait early.
      polled = completed;
      if (running == 0 || !poll || stopped) continue;
      // poll() runs without the mutex, so workers can record completions meanwhile.
      lock.unlock();
      if (!poll()) stopped = true;
      lock.lock();
    }
  }
  for (std::thread& thread : pool) thread.join();
  rethrowFirst();
  // A stop that arrives after the last index was handed out held nothing back, so the run counts
  // as full.
  return !stopped || next.load() >= count;
}

}  // namespace vornis
