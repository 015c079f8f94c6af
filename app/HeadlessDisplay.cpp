/*
 * Makes sure an X display answers, starting a private Xvfb if none does. The child gets the write
 * end of a pipe and reports its display number there; the parent waits for that number and
 * publishes it in DISPLAY. This has to happen before anything in the process connects to X. The
 * child's pid is kept so that it can be stopped and reaped later.
 */
#include "HeadlessDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vornis {
namespace {

// Reads the display number Xvfb writes to fd once it accepts connections.
bool readDisplayNumber(int fd, std::string& number) {
  const int timeoutMs = 20000;  // Xvfb starts in well under a second; be generous on slow CI
  char buffer[32];
  // A pipe carries bytes, not messages: the number may arrive as "1" and then "03\n", so reading
  // goes on until the newline.
  while (number.find('\n') == std::string::npos) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, timeoutMs);
    // Zero is a timeout and a negative value an error; the limit applies to each wait, not to the
    // whole loop.
    if (ready <= 0) return false;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // Zero means end of file: every write end is closed, as when the child exits without reporting
    // a number.
    if (got <= 0) return false;
    number.append(buffer, static_cast<size_t>(got));
  }
  number.erase(number.find('\n'));
  return !number.empty();
}

const char* connectionError(int code) {
  switch (code) {
    case XCB_CONN_ERROR:
      return "the connection failed (no server there)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "an extension is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name is malformed";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the server has no such screen";
    default:
      return "the server refused the connection";
  }
}

}  // namespace

bool HeadlessDisplay::reachable(const std::string& display, std::string& reason) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const int code = xcb_connection_has_error(connection);
  // xcb_connect returns a connection object even on failure, and it has to be released in both
  // cases.
  xcb_disconnect(connection);
  if (code == 0) return true;
  reason = "cannot connect to the X display \"" + display + "\": " + connectionError(code);
  return false;
}

HeadlessDisplay::~HeadlessDisplay() {
  stop();
}

void HeadlessDisplay::stop() {
  // Also keeps kill() from being called with 0 or -1, which would signal a whole process group or
  // every process permitted.
  if (server <= 0) return;
  kill(server, SIGTERM);
  int status = 0;
  // Waiting reaps the child, which would otherwise stay behind as a zombie.
  waitpid(server, &status, 0);
  server = -1;
}

bool HeadlessDisplay::ensure(int width, int height, std::string& error) {
  const char* display = std::getenv("DISPLAY");
  std::string unreachable;
  if (display && *display && reachable(display, unreachable)) return true;

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error = std::string("cannot create a pipe for Xvfb: ") + std::strerror(errno);
    return false;
  }
  // A request for 800 x 2000 gives "1600x2000x24": each side has its own minimum.
  const std::string screen =
      std::to_string(std::max(width, 1600)) + "x" + std::to_string(std::max(height, 1200)) + "x24";
  // pipe() sets no close-on-exec flag, so this descriptor stays open under the same number in
  // Xvfb.
  const std::string fd = std::to_string(pipeFds[1]);
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("cannot start Xvfb: ") + std::strerror(errno);
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    // The server must not outlive the viewer, even when the viewer is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipeFds[0]);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "+extension", "GLX", "+render", "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // With this copy left open, the read end would never see end of file, and a failed start would
  // take the full timeout to notice.
  close(pipeFds[1]);
  std::string number;
  const bool ok = readDisplayNumber(pipeFds[0], number);
  close(pipeFds[0]);
  // Recorded before the outcome is checked, so stop() also ends a child that never reported.
  server = child;
  if (!ok) {
    error = "no display and Xvfb did not start (install the package xvfb, or set DISPLAY)";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace vornis
