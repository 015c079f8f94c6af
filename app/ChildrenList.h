#pragma once
#include <vornis/Node.h>
#include <QDockWidget>

class QLineEdit;
class QTreeView;

namespace vornis {

class ChildrenListModel;
class Viewer;

/// The dock beside the view that lists the central node's children (see
/// ChildrenListModel): sortable by any column (click a header), with a
/// filter field. It follows the navigation both ways:
/// - the central node changes: the list shows the new centre's children;
/// - a child hovered in the view: its row is selected and scrolled to;
/// - a row hovered: nodeHovered(the row's node in the view), so that the
///   view highlights it as the pointer would; leaving the rows: nodeHovered(invalid);
/// - a click, Enter or Return on a row: nodeActivated(the user's node), to
///   re-centre on it; Backspace: climbRequested().
/// Keyboard and screen readers reach every row through Qt's item view.
class ChildrenList : public QDockWidget {
  Q_OBJECT
 public:
  explicit ChildrenList(const Viewer& viewer, QWidget* parent = nullptr);

  ChildrenListModel* model() const { return rows; }
  QTreeView* view() const { return table; }
  QLineEdit* filterField() const { return filter; }
  /// Wide enough for a name and its numbers.
  QSize sizeHint() const override;

 public Q_SLOTS:
  /// Lists what centre stands for (call after the centre changed or the tree was replaced).
  void showCentre(node centre);
  /// Selects the row of n (a node of the shown graph); clears the
  /// selection when n has no row (a group, nothing hovered).
  void selectNode(node n);

 Q_SIGNALS:
  void nodeHovered(vornis::node shownNode);
  void nodeActivated(vornis::node userNode);
  void climbRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateColumns();
  void updateTitle();
  void activateRow(int row);

  const Viewer& viewer;
  ChildrenListModel* rows;
  QTreeView* table;
  QLineEdit* filter;
  bool pointerInRows = false;
  int hoveredRow = -1;  // under the pointer; -1: none
};

}  // namespace vornis
