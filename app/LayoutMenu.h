#pragma once
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace vornis {

class Viewer;

/// The window's "Layout" menu: the tree by levels (Tidy) or as a Phylogram
/// (each node at its cumulative branch length, with a scale bar), and
/// "Align tips" for the phylogram. The choice shown is the viewer's; a
/// phylogram of a tree without lengths is reported through failed(message)
/// (it is drawn by levels).
class LayoutMenu : public QObject {
  Q_OBJECT
 public:
  LayoutMenu(Viewer& viewer, QWidget* parent);
  QMenu* menu() const { return layouts; }
  /// Checks the choices the viewer holds now.
  void update();

 Q_SIGNALS:
  void failed(const QString& message);

 private:
  void choose(bool phylogram, bool alignTips);

  Viewer& viewer;
  QMenu* layouts;
  QAction* tidy;
  QAction* phylogram;
  QAction* alignTips;
};

}  // namespace vornis
