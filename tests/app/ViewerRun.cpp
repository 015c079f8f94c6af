#include "ViewerRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace vornis::testing {

QStringList ViewerResult::linesStartingWith(const QString& prefix) const {
  QStringList found;
  for (const QString& line : QString::fromStdString(out).split('\n'))
    if (line.startsWith(prefix)) found << line;
  return found;
}

QString viewerPath() {
  return QStringLiteral(VORNIS_BINARY_DIR "/bin/vornis");
}

namespace {

// The leak checker of a sanitizer build stops the viewer's threads at exit to
// scan them; under load its own tracer thread sometimes faults while doing so
// (on the thread-local storage of the loaded GL driver) and the run ends with
// status 1 and this line instead of the viewer's. That is the checker failing,
// not the viewer: such a run is made again.
bool leakCheckerFailed(const ViewerResult& result) {
  return result.exitCode == 1 &&
         result.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

ViewerResult runViewerOnce(const QStringList& arguments, const QString& directory,
                           const QProcessEnvironment& environment, int timeoutMs) {
  QProcess process;
  if (!directory.isEmpty()) process.setWorkingDirectory(directory);
  process.setProcessEnvironment(environment.isEmpty() ? QProcessEnvironment::systemEnvironment()
                                                      : environment);
  process.start(viewerPath(), arguments);
  ViewerResult result;
  if (!process.waitForStarted(30000)) {
    result.err = "cannot start " + viewerPath().toStdString();
    return result;
  }
  process.closeWriteChannel();
  const bool finished = process.waitForFinished(timeoutMs);
  if (!finished) process.kill(), process.waitForFinished(5000);
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  if (finished && process.exitStatus() == QProcess::NormalExit)
    result.exitCode = process.exitCode();
  return result;
}

}  // namespace

ViewerResult runViewer(const QStringList& arguments, const QString& directory,
                       const QProcessEnvironment& environment, int timeoutMs) {
  const int ATTEMPTS = 3;
  ViewerResult result;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    result = runViewerOnce(arguments, directory, environment, timeoutMs);
    if (!leakCheckerFailed(result)) break;
  }
  return result;
}

QString writeFile(const QString& directory, const QString& name, const QByteArray& text) {
  const QString path = QDir(directory).filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
  return path;
}

}  // namespace vornis::testing
