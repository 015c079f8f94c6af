#pragma once
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace vornis {

class Viewer;

/// Asks for a refresh when the input changes on disk (--watch): for a
/// folder, when an entry is added, removed or renamed in one of the folders
/// from the root down to the centre or in the centre's own subfolders (the
/// part the user is looking at; at most MAX_FOLDERS of them); for a file,
/// when it is written or replaced. Bursts (a build, an unpacked archive)
/// are gathered: changed() comes DEBOUNCE_MS after the last change seen.
/// The watched folders follow the centre; a folder watched anew that
/// changed since the tree was read (while it was not watched, or while it
/// was being read) asks for a refresh too, so that a folder the user moves
/// to shows what is on disk. Costs one inotify watch and one stat a folder.
class FolderWatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int DEBOUNCE_MS = 300;
  static constexpr int MAX_FOLDERS = 256;
  /// How far before the reading began a change still counts as after it.
  static constexpr qint64 SLACK_MS = 1000;

  explicit FolderWatch(const Viewer& viewer, QObject* parent = nullptr);

  /// Watches what the viewer shows now (after an open or a refresh).
  void follow();
  /// The paths watched now (for tests).
  QStringList watched() const;

 Q_SIGNALS:
  /// The input changed: read it again.
  void changed();

 private:
  void noticed();
  /// Whether path changed since the tree shown was read (or is gone).
  bool changedSinceRead(const QString& path) const;

  const Viewer& viewer;
  QFileSystemWatcher watcher;
  QTimer quiet;
};

}  // namespace vornis
