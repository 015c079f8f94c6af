#include <vornis/internal/PluginCheck.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vornis/internal/ExceptionText.h>
#include <vornis/PluginLister.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <sstream>
#include <thread>

#include "LoadedSegments.h"

extern char** environ;

namespace vornis {
namespace {

// ---- The child's side ----

void report(std::string line) {
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  line += '\n';
  const char* at = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = write(PluginCheck::REPORT_DESCRIPTOR, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    at += written, left -= static_cast<std::size_t>(written);
  }
}

// An exception that escapes a library's initialisation ends in terminate():
// tell the parent what it was before the process aborts.
[[noreturn]] void reportUncaughtException() {
  report("threw " + exceptionText(std::current_exception()));
  std::abort();
}

// ---- The parent's side ----

using Clock = std::chrono::steady_clock;

// AddressSanitizer turns a fatal signal into a report and an exit status;
// in the child the signal itself is the verdict, in every build. Later
// flags override earlier ones.
constexpr char SANITIZER_SIGNALS[] =
    "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0";

// The environment of the child: ours, with the offscreen Qt platform and
// the fatal signals left to the system.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> variables;
  std::string sanitizer = std::string("ASAN_OPTIONS=") + SANITIZER_SIGNALS;
  for (char** variable = environ; variable && *variable; ++variable) {
    if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) == 0) continue;
    if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0) {
      sanitizer = std::string(*variable) + ":" + SANITIZER_SIGNALS;
      continue;
    }
    variables.emplace_back(*variable);
  }
  variables.emplace_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back(sanitizer);
  return variables;
}

struct Child {
  pid_t pid = -1;
  int reportFd = -1;
  std::string error;  // why it could not be started
};

// On success the caller owns both the process and reportFd: it must close the one and reap the
// other. On failure pid is -1, error is set and no descriptor stays open.
Child spawnChild(const std::string& checker, const std::string& library) {
  Child child;
  int fds[2];
  // Close-on-exec keeps these pipe ends out of other children started meanwhile. A copy of the
  // write end held elsewhere would keep the parent from seeing the end of the report. The
  // duplicate made by dup2 below stays open across exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    child.error = std::strerror(errno);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], PluginCheck::REPORT_DESCRIPTOR);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // What the library or Qt prints there is no part of the verdict.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own, so that a time-out kills what it started too.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Blocked and ignored signals survive an exec, so the child gets an empty mask and default
  // actions. Otherwise a signal the host ignores could behave differently in the check. The
  // attributes take effect only through the flags set below.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The pointers in envp refer to these strings, so the vector must stay alive and unchanged until
  // posix_spawn returns.
  std::vector<std::string> environment = childEnvironment();
  std::vector<char*> envp,
      argv{const_cast<char*>(checker.c_str()), const_cast<char*>(library.c_str()), nullptr};
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const int failed =
      posix_spawn(&child.pid, checker.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must give up its write end, or read would never report the end of the pipe after
  // the child has exited.
  close(fds[1]);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (failed != 0) {
    close(fds[0]);
    child.pid = -1;
    child.error = std::strerror(failed);
    return child;
  }
  child.reportFd = fds[0];
  return child;
}

// One check under way: its child, its report so far and its deadline.
struct Running {
  std::size_t library;  // index into the libraries checked
  Child child;
  Clock::time_point deadline;
  std::vector<std::string> lines;
  std::string pending;
};

// Reads what the child wrote. True when the report is complete: the child
// said "done", or closed its end (it ended or gave up its report).
bool readReport(Running& check) {
  char buffer[4096];
  ssize_t got;
  while ((got = read(check.child.reportFd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return got == 0 || errno != EAGAIN;
  check.pending.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t end; (end = check.pending.find('\n')) != std::string::npos;) {
    check.lines.push_back(check.pending.substr(0, end));
    check.pending.erase(0, end + 1);
    if (check.lines.back() == "done") return true;
  }
  if (check.pending.size() > 65536) check.pending.clear();  // a line that long is no report
  return false;
}

// Waits for the child until the deadline, then kills its process group.
int reap(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      kill(-pid, SIGKILL);  // whatever it left running in its group
      return status;
    }
    if (done < 0 && errno != EINTR) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Writes to rest only on a match, so a caller can test several prefixes in a row with the same
// variable.
bool startsWith(const std::string& text, const char* prefix, std::string& rest) {
  const std::size_t length = std::strlen(prefix);
  if (text.compare(0, length, prefix) != 0) return false;
  rest = text.substr(length);
  return true;
}

std::string signalText(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

std::string seconds(double value) {
  std::ostringstream text;
  text << value << " s";
  return text.str();
}

// Why a child that did not finish its report stopped, where it stopped.
std::string failureReason(const std::vector<std::string>& lines, bool timedOut, int status,
                          double timeLimit) {
  std::string step = "while loading", rest;
  bool reading = false;
  for (const std::string& line : lines) {
    reading = line == "reading segments";
    if (reading) step = "when its loaded segments are read";
    if (startsWith(line, "trying ", rest)) step = "when its plugin \"" + rest + "\" is used";
    if (startsWith(line, "threw ", rest)) return "throws an exception " + step + ": " + rest;
  }
  if (timedOut) return "hangs " + step + " (stopped after " + seconds(timeLimit) + ")";
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // A page mapped from the file that is not in the file.
    if (reading && signal == SIGBUS)
      return "is cut short: its loaded segments reach past the end of the file (SIGBUS)";
    const char* what = signal == SIGABRT ? "aborts " : "crashes ";
    return what + step + " (" + signalText(signal) + ")";
  }
  if (WIFEXITED(status))
    return "ends the process " + step + " (exit status " + std::to_string(WEXITSTATUS(status)) +
           ")";
  return "stops " + step;
}

}  // namespace

namespace {

Clock::time_point after(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Closes the pipe and reaps the child, so it may be called once per check. Here finished means
// that the report ended, by "done" or by a closed pipe, and not that it was good.
PluginCheck::Verdict verdictOf(const std::string& checker, Running& check, bool finished,
                               double timeLimitSeconds) {
  // Closed before waiting, so that a child still writing gets an error or SIGPIPE instead of
  // blocking on a full pipe.
  close(check.child.reportFd);
  // A child whose report ended may use the rest of its time to exit; one that ran out of time is
  // killed right away.
  const int status = reap(check.child.pid, finished ? check.deadline : Clock::now());
  PluginCheck::Verdict verdict;
  const std::vector<std::string>& lines = check.lines;
  if (lines.empty() || lines.back() != "done") {
    // A child that closed its pipe without a single line never reached "loading", so the blame
    // goes to the checker and not to the library.
    verdict.reason = lines.empty() && finished
                         ? "the plugin check " + checker + " failed to start"
                         : failureReason(lines, !finished, status, timeLimitSeconds);
    // Set only for failures that got as far as a report and then ended by themselves; a time-out
    // or a checker that did not start leaves it false.
    verdict.lasting = finished && !lines.empty();
    return verdict;
  }
  std::string rest;
  for (const std::string& line : lines) {
    if (startsWith(line, "plugin ", rest)) verdict.names.push_back(rest);
    if (startsWith(line, "error ", rest)) verdict.reason = rest;
  }
  // Once "done" has arrived, the exit status plays no part: the library passes unless an "error"
  // line gave a reason.
  verdict.loadable = verdict.reason.empty();
  return verdict;
}

}  // namespace

PluginCheck::Verdict PluginCheck::run(const std::string& checker, const std::string& library,
                                      double timeLimitSeconds) {
  return runAll(checker, {library}, timeLimitSeconds, 1).front();
}

// Verdicts come back in the order of the libraries, whichever child ends first, because each check
// carries its index. A parallel of 0 counts as 1.
std::vector<PluginCheck::Verdict> PluginCheck::runAll(const std::string& checker,
                                                      const std::vector<std::string>& libraries,
                                                      double timeLimitSeconds, unsigned parallel) {
  std::vector<Verdict> verdicts(libraries.size());
  std::vector<Running> running;
  std::size_t next = 0;
  while (next < libraries.size() || !running.empty()) {
    while (next < libraries.size() && running.size() < std::max(parallel, 1u)) {
      // Braced initialisers are evaluated from left to right, so the time limit starts only once
      // the child has been spawned.
      Running check{next, spawnChild(checker, libraries[next]), after(timeLimitSeconds), {}, {}};
      if (check.child.pid < 0) {
        verdicts[next].reason = "cannot run the plugin check " + checker + ": " + check.child.error;
        verdicts[next].lasting = false;
      } else {
        fcntl(check.child.reportFd, F_SETFL, O_NONBLOCK);
        running.push_back(std::move(check));
      }
      ++next;
    }
    // Reached when the remaining children could not be started; their verdicts are already filled
    // in, and the outer loop ends.
    if (running.empty()) continue;
    Clock::time_point soonest = running.front().deadline;
    std::vector<pollfd> watched;
    for (const Running& check : running) {
      soonest = std::min(soonest, check.deadline);
      watched.push_back({check.child.reportFd, POLLIN, 0});
    }
    // Sleeps no longer than the nearest deadline. The cast drops fractions of a millisecond, so
    // just before a deadline poll may return at once and the loop goes round again.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
    if (poll(watched.data(), watched.size(), static_cast<int>(std::max<long>(wait.count(), 0))) <
            0 &&
        errno != EINTR)
      break;
    const Clock::time_point now = Clock::now();
    // Entry i of watched belongs to entry i of running. Going backwards keeps that true, as an
    // erase shifts only entries already handled.
    for (std::size_t i = running.size(); i-- > 0;) {
      const bool complete = watched[i].revents != 0 && readReport(running[i]);
      // A report completed in this round is accepted even if its deadline has just passed, because
      // it is read before the time is compared.
      if (!complete && now < running[i].deadline) continue;
      verdicts[running[i].library] = verdictOf(checker, running[i], complete, timeLimitSeconds);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return verdicts;
}

int PluginCheck::runInChild(const std::string& library,
                            const std::function<std::string(const std::string&)>& tryPlugin) {
  std::set_terminate(reportUncaughtException);
  const PluginLister& lister = PluginLister::instance();
  const std::size_t before = lister.registrations().size();
  report("loading");
  dlerror();
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* reason = dlerror();
    report(std::string("error ") + (reason ? reason : "the library could not be loaded"));
    report("done");
    return 0;
  }
  // The host will run its code and read its data: every page it maps from
  // the file must be there.
  report("reading segments");
  std::string problem;
  if (!readLoadedSegments(handle, problem)) {
    report("error " + problem);
    report("done");
    return 0;
  }
  std::vector<std::string> names;
  for (std::size_t i = before; i < lister.registrations().size(); ++i)
    names.push_back(lister.registrations()[i].name);
  for (const std::string& name : names) report("plugin " + name);
  // A plugin built for another major release: the host must not load the
  // library at all.
  for (std::size_t i = before; i < lister.registrations().size(); ++i) {
    const PluginLister::Registration& r = lister.registrations()[i];
    if (r.releaseProblem.empty()) continue;
    report("error registers \"" + r.name + "\", " + r.releaseProblem);
    report("done");
    return 0;
  }
  for (const std::string& name : names) {
    report("trying " + name);
    problem = tryPlugin ? tryPlugin(name) : std::string();
    if (!problem.empty()) {
      report("error its plugin \"" + name + "\" " + problem);
      break;
    }
  }
  report("done");
  return 0;
}

}  // namespace vornis
