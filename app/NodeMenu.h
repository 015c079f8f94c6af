#pragma once
#include <vornis/Node.h>
#include <QObject>

class QMenu;
class QPoint;
class QWidget;

namespace vornis {

class Viewer;

/// A node's menu (right click, the Menu key): copy its path, copy its name
/// and, when what is shown is a folder of the file system, open it with
/// the desktop's handler or show it in the file manager. Nothing is run for
/// other inputs (their nodes are no files).
class NodeMenu : public QObject {
  Q_OBJECT
 public:
  NodeMenu(Viewer& viewer, QWidget* parent);

  /// The menu for n, to be shown by the caller, who owns it.
  QMenu* build(node n, QWidget* parent) const;
  /// Shows the menu for n at a global position and does what is chosen.
  void popup(node n, const QPoint& global);

 Q_SIGNALS:
  /// What went wrong (a folder gone, no handler), for the status bar.
  void message(const QString& text) const;

 private:
  Viewer& viewer;
};

}  // namespace vornis
