#pragma once
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace vornis::testing {

/// The outcome of one run of the built viewer.
struct ViewerResult {
  int exitCode = -1;  ///< -1 when it crashed or did not finish
  std::string out;
  std::string err;
  /// The lines of out that start with prefix, in order.
  QStringList linesStartingWith(const QString& prefix) const;
};

/// Runs the built `vornis` with arguments in directory (the current one
/// when empty) and environment (the test's own when empty), waiting at most
/// timeoutMs (two minutes by default) before it is killed. A run whose
/// sanitizer leak checker failed on its own (not a leak found) is made
/// again, at most three runs in all.
ViewerResult runViewer(const QStringList& arguments, const QString& directory = QString(),
                       const QProcessEnvironment& environment = QProcessEnvironment(),
                       int timeoutMs = 120000);

/// The path of the built viewer.
QString viewerPath();
/// A file of the given text in directory; returns its path.
QString writeFile(const QString& directory, const QString& name, const QByteArray& text);

}  // namespace vornis::testing
