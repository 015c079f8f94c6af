#pragma once
#include <vornis/PluginProgress.h>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vornis {

class LoadProgress;

/// A piece of work run on a thread of its own while the thread that started
/// it (the GUI thread) shows its progress and keeps answering the user: the
/// dialog repaints, and its Cancel and Escape are seen within a few tens of
/// milliseconds whatever the work is doing.
///
/// The work gets a progress it may report to from its thread; once the
/// watcher is cancelled, that progress answers CANCEL, so work that asks it
/// stops early. The work must touch nothing that another thread uses
/// meanwhile (no observable, widget or event loop).
class BackgroundTask {
 public:
  /// Starts work at once; what it returns is succeeded().
  explicit BackgroundTask(std::function<bool(PluginProgress&)> work);
  /// Waits for the work to end.
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  /// Waits for the work, telling watcher its progress (which processes the
  /// GUI's events now and then). True once the work has ended (what it
  /// threw is thrown again here); false as soon as watcher is cancelled: the
  /// work is then asked to stop and ends on its own, and whatever it uses
  /// must outlive it (finished() says when).
  bool wait(LoadProgress& watcher);
  bool finished() const { return done.load(); }
  /// What the work returned; false until it has finished.
  bool succeeded() const { return done.load() && result.load(); }

 private:
  /// The work's side of the progress: it keeps the last step for the
  /// watcher and answers CANCEL once asked to stop. Safe across threads.
  class Relay : public PluginProgress {
   public:
    ProgressState progress(unsigned long step, unsigned long maxStep) override;
    ProgressState state() const override;
    void cancel() override { stopping.store(true); }
    std::atomic<unsigned long> step{0}, maxStep{0};
    std::atomic<bool> stopping{false};
  };

  Relay relay;
  std::atomic<bool> done{false}, result{false};
  std::exception_ptr thrown;  // written by the work's thread before done
  std::mutex mutex;
  std::condition_variable ended;
  std::thread thread;
};

}  // namespace vornis
