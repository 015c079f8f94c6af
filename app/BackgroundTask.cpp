#include "BackgroundTask.h"

#include <chrono>

#include "LoadProgress.h"

namespace vornis {

namespace {

// How long the GUI thread sleeps between two looks at the work: short
// enough for a Cancel to be seen at once, long enough to cost nothing.
constexpr std::chrono::milliseconds POLL_INTERVAL(15);

}  // namespace

ProgressState BackgroundTask::Relay::progress(unsigned long newStep, unsigned long newMax) {
  step.store(newStep);
  maxStep.store(newMax);
  return state();
}

ProgressState BackgroundTask::Relay::state() const {
  return stopping.load() ? ProgressState::CANCEL : ProgressState::CONTINUE;
}

BackgroundTask::BackgroundTask(std::function<bool(PluginProgress&)> work)
    : thread([this, work = std::move(work)] {
        bool ok = false;
        try {
          ok = work(relay);
        } catch (...) {
          thrown = std::current_exception();  // for the waiting thread to throw
        }
        result.store(ok);
        {
          std::lock_guard<std::mutex> lock(mutex);
          done.store(true);
        }
        ended.notify_all();
      }) {}

BackgroundTask::~BackgroundTask() {
  relay.cancel();
  if (thread.joinable()) thread.join();
}

bool BackgroundTask::wait(LoadProgress& watcher) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (ended.wait_for(lock, POLL_INTERVAL, [this] { return done.load(); })) break;
    }
    if (watcher.progress(relay.step.load(), relay.maxStep.load()) != ProgressState::CONTINUE) {
      relay.cancel();
      return false;
    }
  }
  thread.join();
  if (thrown) std::rethrow_exception(thrown);
  return true;
}

}  // namespace vornis
