#pragma once
#include <thread>
#include <tuple>
#include <utility>

namespace vornis {

/// Frees what it is given on a thread of its own while the caller goes on:
/// giving back hundreds of megabytes to the system (unmapping their pages)
/// takes tens of milliseconds that a large import need not wait for. The
/// destructor waits until they are freed. When no thread can be started
/// they are freed at once, on the calling thread.
class BackgroundRelease {
 public:
  template <typename... Owned>
  explicit BackgroundRelease(Owned&&... owned) {
    auto release = [held = std::make_tuple(std::move(owned)...)]() mutable {
      held = std::tuple<Owned...>();
    };
    try {
      thread = std::thread(std::move(release));
    } catch (...) {
      release();
    }
  }
  ~BackgroundRelease() {
    if (thread.joinable()) thread.join();
  }
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;

 private:
  std::thread thread;
};

}  // namespace vornis
