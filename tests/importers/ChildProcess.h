#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <functional>
#include <string>

namespace vornis {

/// What a child process reported, and how it ended.
struct ChildRun {
  std::string output;
  int status = 0;
  bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  bool killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

/// Runs body in a forked child (for limits, signals and standard input that
/// must not touch the test process) and returns what it returned, sent
/// through a pipe. whileRunning, when given, runs in the parent meanwhile
/// with the child's pid.
inline ChildRun runInChild(const std::function<std::string()>& body,
                           const std::function<void(pid_t)>& whileRunning = {}) {
  int fds[2];
  ChildRun run;
  if (pipe(fds) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out = body();
    ssize_t written = write(fds[1], out.data(), out.size());
    _exit(written == ssize_t(out.size()) ? 0 : 4);
  }
  close(fds[1]);
  if (whileRunning) whileRunning(pid);
  char buffer[4096];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, got);
  close(fds[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

/// "nodes N" for a tree, else the error.
inline std::string outcomeOf(const ImportResult& result) {
  std::string out =
      result.ok() ? "nodes " + std::to_string(result.graph->numberOfNodes()) : result.error;
  delete result.graph;
  return out;
}

}  // namespace vornis
