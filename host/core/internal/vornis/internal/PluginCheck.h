#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vornis {

/// Tries a plugin library in a child process before the host loads it into
/// its own, the way audio hosts scan their plug-ins: a library whose loading
/// crashes, aborts, exits, throws or hangs takes only the child down.
///
/// The child is a checker executable run as `CHECKER LIBRARY`, with the
/// write end of a pipe as file descriptor REPORT_DESCRIPTOR; it calls
/// runInChild, which loads the library and writes one line per step there:
/// "loading", "reading segments", "plugin NAME" per registration, "trying
/// NAME" before each plugin is exercised, "threw WHAT", "error MESSAGE", and
/// "done" last. The last line read tells the parent where the child stopped.
/// A child that dies by a signal before its report is done is reported with
/// the signal's name ("crashes while loading (SIGSEGV)"); the
/// child runs with AddressSanitizer's handlers of fatal signals off, so that
/// this holds for sanitizer builds too.
class PluginCheck {
 public:
  static constexpr int REPORT_DESCRIPTOR = 3;

  /// What trying one library found.
  struct Verdict {
    bool loadable = false;
    std::vector<std::string> names;  ///< the plugin names it registers, in order
    std::string reason;              ///< why it is not loadable
    bool lasting = true;             ///< false for a time-out, which load may cause
  };

  /// Runs checker on library and waits at most timeLimitSeconds for its
  /// report; a child still running then is killed with its process group.
  /// The child gets QT_QPA_PLATFORM=offscreen: it needs no display.
  static Verdict run(const std::string& checker, const std::string& library,
                     double timeLimitSeconds);
  /// The same for several libraries, with up to parallel children at once
  /// (so that a start with several new libraries, or hanging ones, waits for
  /// the time limit once, not once per library); verdicts in library order.
  static std::vector<Verdict> runAll(const std::string& checker,
                                     const std::vector<std::string>& libraries,
                                     double timeLimitSeconds, unsigned parallel);

  /// The child's side: loads library with all its symbols resolved, reads
  /// every page the loader mapped from the file (a cut file dies there of
  /// SIGBUS, as the host would later), reports the names it registers,
  /// calls tryPlugin(name) for each (so that the checker can exercise what
  /// the host will call; a problem it returns makes the library refused)
  /// and reports "done". An exception escaping the library's initialisation
  /// is reported before the process terminates. Returns the exit status; the
  /// caller should leave with _exit, since the library's static destructors
  /// are not the test.
  static int runInChild(const std::string& library,
                        const std::function<std::string(const std::string&)>& tryPlugin);
};

}  // namespace vornis
