#include "FolderWatch.h"

#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/NavigationState.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "Viewer.h"
#include "ViewerActions.h"

namespace vornis {

FolderWatch::FolderWatch(const Viewer& viewer, QObject* parent) : QObject(parent), viewer(viewer) {
  quiet.setSingleShot(true);
  quiet.setInterval(DEBOUNCE_MS);
  connect(&quiet, &QTimer::timeout, this, &FolderWatch::changed);
  connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::noticed);
  connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatch::noticed);
  connect(&viewer.widget()->navigation(), &NavigationState::centreChanged, this,
          &FolderWatch::follow);
  follow();
}

void FolderWatch::noticed() {
  quiet.start();  // (re)started: the signal waits for the burst to end
}

QStringList FolderWatch::watched() const {
  return watcher.directories() + watcher.files();
}

void FolderWatch::follow() {
  QStringList wanted;
  const std::string& input = viewer.inputPath();
  if (ViewerActions::showsFolder(viewer)) {
    // The centre in the user's tree (a group: its owner), else the root.
    node centre = viewer.widget()->navigation().centre();
    const DisplayTree* display = viewer.display();
    if (display && display->isGroup(centre)) centre = display->groupOwner(centre);
    if (!viewer.tree().contains(centre)) centre = viewer.tree().root();
    // The folders from the root down to the centre.
    for (node at : viewer.tree().path(centre))
      wanted << QString::fromStdString(ViewerActions::pathText(viewer, at));
    // And the centre's subfolders, whose entries the view shows below it:
    // the empty ones too, which is where a new file shows first. The
    // folder's "kind" tells them from files without asking the disk.
    const TreeAttributes::Attribute* kind = viewer.attributes().find("kind");
    auto isFolder = [&](node child) {
      if (viewer.tree().children(child) > 0) return true;
      return kind ? viewer.attributes().shown(child, *kind) == "folder" : true;
    };
    forEach(viewer.graph()->getOutNodes(centre), [&](node child) {
      if (wanted.size() >= MAX_FOLDERS || !isFolder(child)) return;
      wanted << QString::fromStdString(ViewerActions::pathText(viewer, child));
    });
    // A leaf centre may be a file: only folders are watched.
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [](const QString& path) { return !QFileInfo(path).isDir(); }),
                 wanted.end());
  } else if (!input.empty() && input != "-") {
    wanted << QFileInfo(QString::fromStdString(input)).absoluteFilePath();
  }
  const QStringList now = watched();
  QStringList gone, added;
  for (const QString& path : now)
    if (!wanted.contains(path)) gone << path;
  for (const QString& path : wanted)
    if (!now.contains(path)) added << path;
  if (!gone.isEmpty()) watcher.removePaths(gone);
  // A path that cannot be watched (vanished, no inotify left) is left out.
  if (!added.isEmpty()) watcher.addPaths(added);
  // A folder watched from now on may have changed while it was not (the
  // user moved there after the change): read again if it changed since the
  // tree was read.
  if (std::any_of(added.begin(), added.end(),
                  [this](const QString& path) { return changedSinceRead(path); }))
    noticed();
}

bool FolderWatch::changedSinceRead(const QString& path) const {
  const QFileInfo info(path);
  if (!info.exists()) return true;  // gone since
  // Entries added, removed or renamed change a folder's modification time;
  // a file's changes when written. The file system's clock runs a tick
  // behind the system's and may be coarse: a change up to SLACK_MS before
  // the reading began counts too (at worst a refresh too many).
  const qint64 modified = info.lastModified().toMSecsSinceEpoch();
  return modified >= viewer.readStartedMs() - SLACK_MS;
}

}  // namespace vornis
