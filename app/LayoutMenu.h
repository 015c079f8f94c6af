#pragma once
#include <vornis/LayoutChoice.h>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace vornis {

class Viewer;

/// The window's "Layout" menu: the tree by levels (Tidy), as a Phylogram
/// (each node at its cumulative branch length, with a scale bar) or as an
/// icicle by weight (Weighted: bars as wide as their subtrees' size), and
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
  void choose(LayoutChoice::Kind kind, bool alignTips);

  Viewer& viewer;
  QMenu* layouts;
  QAction* tidy;
  QAction* phylogram;
  QAction* weighted;
  QAction* alignTips;
};

}  // namespace vornis
