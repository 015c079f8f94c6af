/*
 * Turns the place the user is at into a move, a path or a text on the clipboard; each call reads
 * the viewer afresh and keeps nothing. Moves look up their target in the tree the view shows,
 * groups included. Paths and names come from the user's tree, so a pointed node is first
 * translated from the one to the other. Writing a path and finding one both depend on whether the
 * input is a folder.
 */
#include "ViewerActions.h"

#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "Viewer.h"

namespace vornis {
namespace {

bool copy(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(QString::fromStdString(text));
  if (clipboard->supportsSelection())
    clipboard->setText(QString::fromStdString(text), QClipboard::Selection);
  return true;
}

}  // namespace

bool ViewerActions::up(Viewer& viewer) {
  NavigationState& navigation = viewer.widget()->navigation();
  const node parent = viewer.shownTree().parent(navigation.centre());
  return parent.isValid() && navigation.requestCentre(parent);
}

bool ViewerActions::home(Viewer& viewer) {
  return viewer.widget()->navigation().requestCentre(viewer.shownTree().root());
}

node ViewerActions::pointedAt(const Viewer& viewer) {
  const NavigationState& navigation = viewer.widget()->navigation();
  // A hovered node counts when the shown tree holds it; otherwise the centre stands in.
  node n = viewer.shownTree().contains(navigation.hovered()) ? navigation.hovered()
                                                             : navigation.centre();
  // A group of crowded nodes stands for its owner's children: its owner.
  const DisplayTree* display = viewer.display();
  if (display && display->isGroup(n)) n = display->groupOwner(n);
  // The copying functions look n up in the user's tree, so a node it does not hold becomes an
  // invalid one and nothing is copied.
  return viewer.tree().contains(n) ? n : node();
}

bool ViewerActions::showsFolder(const Viewer& viewer) {
  const std::string& input = viewer.inputPath();
  // The sample and standard input are settled before the disk is asked, which happens anew at each
  // call.
  return !input.empty() && input != "-" && QFileInfo(QString::fromStdString(input)).isDir();
}

std::string ViewerActions::pathText(const Viewer& viewer, node n) {
  const std::vector<std::string> labels = viewer.tree().pathLabels(n);
  if (labels.empty()) return std::string();
  std::string text;
  if (showsFolder(viewer)) {
    // The root is the folder opened; below it every label is an entry's name.
    text = QDir(QString::fromStdString(viewer.inputPath())).absolutePath().toStdString();
    // Label 0 is skipped, as the folder's own path replaces it. With "/" opened, "usr" and "bin"
    // give "/usr", then "/usr/bin"; the test avoids "//usr".
    for (size_t i = 1; i < labels.size(); ++i) text += (text == "/" ? "" : "/") + labels[i];
    return text;
  }
  for (const std::string& label : labels) text += (text.empty() ? "" : "/") + label;
  return text;
}

namespace {

std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> labels;
  std::string rest = path;
  // Empty parts are kept: "a//b" gives "a", "", "b", and an empty path one empty label.
  for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
    labels.push_back(rest.substr(0, slash));
  labels.push_back(rest);
  return labels;
}

}  // namespace

node ViewerActions::find(const Viewer& viewer, const std::string& path, std::string& error) {
  const TreeIndex& tree = viewer.tree();
  if (showsFolder(viewer)) {
    // A file system path inside the folder shown: its entries below the root.
    const QString folder =
        QDir::cleanPath(QDir(QString::fromStdString(viewer.inputPath())).absolutePath());
    const QString wanted =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(path)));
    const QString inside = QDir(folder).relativeFilePath(wanted);
    // Tested before the split below, as a folder's path relative to itself is ".", which names no
    // entry.
    if (wanted == folder) return tree.root();
    // A relative path that does not exist on disk is read as labels at the end instead.
    if (QFileInfo(QString::fromStdString(path)).isAbsolute() || QFileInfo::exists(wanted)) {
      if (!inside.startsWith(QLatin1String(".."))) {
        std::vector<std::string> labels{tree.label(tree.root())};
        for (const QString& part : inside.split(QLatin1Char('/'), Qt::SkipEmptyParts))
          labels.push_back(part.toStdString());
        return tree.find(labels, error);
      }
      if (QFileInfo(QString::fromStdString(path)).isAbsolute()) {
        error = path + " is not inside " + folder.toStdString();
        return node();
      }
    }
  }
  return tree.find(split(path), error);
}

bool ViewerActions::copyPath(const Viewer& viewer) {
  const node n = pointedAt(viewer);
  return n.isValid() && copy(pathText(viewer, n));
}

bool ViewerActions::copyName(const Viewer& viewer) {
  const node n = pointedAt(viewer);
  return n.isValid() && copy(viewer.tree().label(n));
}

}  // namespace vornis
