#pragma once
#include <vornis/Node.h>
#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

#include "TreeAttributes.h"

namespace vornis {

class Viewer;

/// The children of the view's central node as a table: name, weight (its
/// subtree total in human units: a folder's bytes as KiB, MiB, ...),
/// descendants and the attribute the view is coloured by (as the colours
/// read it: an additive one by its total). Read from the viewer's graphs
/// and attributes on demand: a row is a node id, nothing of the tree is
/// copied; a change of the weight or the colouring shows at the next
/// setCentre.
///
/// The rows are the user's nodes the centre stands for: a node's children,
/// grouped ones included (the list reaches what the view groups), or a "K
/// others" group's members. Each row's node in the view is
/// shownNodeAt(row): the child itself, or the group that holds it there.
///
/// Costs: setCentre is O(children); sort O(r log r) and setFilter O(r) for
/// the r rows; data() O(1) per cell; rowOf builds an index of the rows at
/// its first call after a change (O(r)), then O(1).
class ChildrenListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { NAME, WEIGHT, DESCENDANTS, COLOUR, COLUMN_COUNT };
  /// The raw value of a cell (a double or a string) for sorting and tests.
  static constexpr int SORT_ROLE = Qt::UserRole + 1;

  explicit ChildrenListModel(const Viewer& viewer, QObject* parent = nullptr);

  /// Lists what centre (a node of the shown graph) stands for; the filter
  /// and the sort stay. An invalid centre lists nothing.
  void setCentre(node centre);
  node centre() const { return centreNode; }
  /// Shows only the rows whose name contains text, without case ("" shows all).
  void setFilter(const QString& text);
  const QString& filter() const { return filterText; }

  /// The user's node of a row; invalid out of range.
  node nodeAt(int row) const;
  /// The node of the shown graph a row stands for there.
  node shownNodeAt(int row) const;
  /// The row of a user's node (a node of the shown graph that is one);
  /// -1 when it is not listed (a group, another node, filtered out).
  int rowOf(node n) const;
  /// Every row, unfiltered.
  std::size_t listedCount() const { return listed.size(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  void arrange();
  std::string name(node n) const;
  /// The figure a column shows for n: the weight's total, the colour
  /// attribute's value (its total when additive); NaN without one.
  double figure(node n, const TreeAttributes::Attribute* attribute) const;
  const TreeAttributes::Attribute* colourAttribute() const;

  const Viewer& viewer;
  node centreNode;
  QString filterText;
  int sortColumn = -1;  // -1: the order of the tree
  Qt::SortOrder sortOrder = Qt::AscendingOrder;
  std::vector<node> listed;         // what the centre stands for, in the tree's order
  std::vector<unsigned> shownRows;  // indices into listed, filtered and sorted
  mutable std::vector<std::pair<unsigned, int>> rowIndex;  // (node id, row), sorted by id
};

}  // namespace vornis
