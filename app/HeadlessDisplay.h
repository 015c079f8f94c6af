#pragma once
#include <sys/types.h>
#include <string>

namespace vornis {

/// A private X server for headless rendering when the process has no display.
///
/// QGLWidget needs a GLX context, which Qt's "offscreen" platform does not
/// give it, so without DISPLAY the viewer starts its own Xvfb (Mesa renders
/// in software there), points DISPLAY at it and stops it on destruction.
/// Xvfb picks a free display number itself (-displayfd), so several viewers
/// can run at once. The server also dies with the viewer if it is killed.
class HeadlessDisplay {
 public:
  HeadlessDisplay() = default;
  ~HeadlessDisplay();
  HeadlessDisplay(const HeadlessDisplay&) = delete;
  HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

  /// Starts Xvfb with a screen of at least width x height pixels when DISPLAY
  /// is unset or names a server that does not answer; does nothing when the
  /// display answers. False with a message when no server could be started.
  bool ensure(int width, int height, std::string& error);
  /// Whether an X server answers at display (e.g. ":0"): Qt aborts the
  /// process when it cannot connect, so the viewer asks first. False with
  /// the reason otherwise.
  static bool reachable(const std::string& display, std::string& reason);
  /// Whether this object started a server.
  bool started() const { return server > 0; }
  /// Stops the server this object started (as destruction does); nothing otherwise.
  void stop();

 private:
  pid_t server = -1;
};

}  // namespace vornis
