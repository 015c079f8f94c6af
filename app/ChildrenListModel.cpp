/*
 * Presents the children of one central node as a flat table that can be filtered and sorted.
 * setCentre() collects them into listed in the tree's order, and arrange() derives shownRows from
 * it: positions in listed, one per visible row. Filtering and sorting touch only those positions,
 * so the tree's order is never lost. rowIndex is the way back from a node to its row, built on
 * demand by rowOf() and emptied by arrange(). Since arrange() changes the rows without telling the
 * views, its callers wrap it in the reset or layout signals.
 */
#include "ChildrenListModel.h"

#include <vornis/DisplayTree.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "HumanUnits.h"
#include "NodeSearch.h"
#include "TreeIndex.h"
#include "Viewer.h"

namespace vornis {

namespace {

// Names compare without case (ASCII letters folded), then byte by byte.
bool nameBefore(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes above 127 sort after the ASCII letters instead of counting as
    // negative. "File2" against "file10" is decided at '2' and '1': "file10" comes first.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y;
  }
  // One name begins the other: the shorter goes first, "lib" before "Library".
  if (a.size() != b.size()) return a.size() < b.size();
  // Only case differs here. The plain comparison puts "README" before "readme", so two names tie
  // only when their bytes are identical.
  return a < b;
}

}  // namespace

ChildrenListModel::ChildrenListModel(const Viewer& viewer, QObject* parent)
    : QAbstractTableModel(parent), viewer(viewer) {}

void ChildrenListModel::setCentre(node centre) {
  beginResetModel();
  centreNode = centre;
  listed.clear();
  const DisplayTree* display = viewer.display();
  // A group lists its members rather than out-nodes. A centre that is neither a group nor in the
  // tree leaves the list empty.
  if (display && display->isGroup(centre)) {
    const DisplayTree::Members members = display->members(centre);
    listed.assign(members.begin(), members.end());
  } else if (viewer.graph() && viewer.tree().contains(centre)) {
    listed.reserve(viewer.graph()->outdeg(centre));
    forEach(viewer.graph()->getOutNodes(centre), [&](node child) { listed.push_back(child); });
  }
  // The filter and the sort column outlive the change of centre and are applied to the new
  // children.
  arrange();
  endResetModel();
}

void ChildrenListModel::setFilter(const QString& text) {
  // A reset makes views drop their selection and current row, so an unchanged text must not cause
  // one.
  if (text == filterText) return;
  beginResetModel();
  filterText = text;
  arrange();
  endResetModel();
}

std::string ChildrenListModel::name(node n) const {
  return viewer.tree().label(n);
}

double ChildrenListModel::figure(node n, const TreeAttributes::Attribute* attribute) const {
  // NaN stands for "no figure", which the numeric sort in arrange() puts last.
  if (!attribute || attribute->type != AttributeType::NUMBER) return std::nan("");
  return viewer.attributes().total(n, *attribute);
}

// Null when nothing is coloured or the name is not among the attributes; callers test for it.
const TreeAttributes::Attribute* ChildrenListModel::colourAttribute() const {
  return viewer.colouredBy().empty() ? nullptr : viewer.attributes().find(viewer.colouredBy());
}

// The rows: the listed nodes that pass the filter, in the tree's order or
// sorted by a column (stably, so that equal keys keep the tree's order).
void ChildrenListModel::arrange() {
  // The old node-to-row pairs are wrong as soon as the rows change; an empty index makes rowOf()
  // build it afresh.
  rowIndex.clear();
  shownRows.clear();
  shownRows.reserve(listed.size());
  const std::string needle = NodeSearch::fold(filterText.toStdString());
  const auto* labels =
      viewer.graph()
          ? dynamic_cast<const StringProperty*>(viewer.graph()->getProperty(names::VIEW_LABEL))
          : nullptr;
  // The views point into the label property's own text, so filtering and sorting by name copy no
  // labels into the keys.
  auto label = [&](node n) { return labels ? labels->getNodeView(n) : std::string_view(); };
  for (unsigned i = 0; i < listed.size(); ++i)
    if (needle.empty() || NodeSearch::fold(label(listed[i])).find(needle) != std::string::npos)
      shownRows.push_back(i);
  if (sortColumn < 0) return;

  const bool descending = sortOrder == Qt::DescendingOrder;
  auto byKey = [&](const auto& key, auto before) {
    std::stable_sort(shownRows.begin(), shownRows.end(), [&](unsigned a, unsigned b) {
      // Descending swaps the arguments instead of reversing the result, so equal keys still keep
      // the tree's order.
      return descending ? before(key[b], key[a]) : before(key[a], key[b]);
    });
  };
  // A missing figure (NaN) goes last either way.
  auto numbers = [&](auto value) {
    // Keys are indexed by position in listed, not by row, so they stay valid while shownRows is
    // permuted. With three children and the second filtered out, shownRows is {0, 2} and key[1] is
    // never read.
    std::vector<double> key(listed.size());
    for (unsigned i : shownRows) key[i] = value(listed[i]);
    std::stable_sort(shownRows.begin(), shownRows.end(), [&](unsigned a, unsigned b) {
      // NaN compares false with every number, which would break the consistent ordering that
      // stable_sort requires. Testing it first gives 5, 9, NaN ascending and 9, 5, NaN descending.
      if (std::isnan(key[a]) || std::isnan(key[b]))
        return !std::isnan(key[a]) && std::isnan(key[b]);
      return descending ? key[b] < key[a] : key[a] < key[b];
    });
  };
  switch (sortColumn) {
    case NAME: {
      std::vector<std::string_view> key(listed.size());
      for (unsigned i : shownRows) key[i] = label(listed[i]);
      byKey(key, nameBefore);
      break;
    }
    case WEIGHT:
      numbers([&](node n) { return figure(n, viewer.attributes().weight()); });
      break;
    case DESCENDANTS:
      numbers([&](node n) { return double(viewer.tree().descendants(n)); });
      break;
    case COLOUR:
      if (const TreeAttributes::Attribute* colour = colourAttribute()) {
        if (colour->type == AttributeType::NUMBER) {
          numbers([&](node n) { return figure(n, colour); });
        } else {
          std::vector<std::string> key(listed.size());
          // Attributes that are not numbers sort by the text the cell displays.
          for (unsigned i : shownRows) key[i] = viewer.attributes().shown(listed[i], *colour);
          byKey(key, [](const std::string& a, const std::string& b) { return nameBefore(a, b); });
        }
      }
      break;
    default:
      break;
  }
}

void ChildrenListModel::sort(int column, Qt::SortOrder order) {
  if (column == sortColumn && order == sortOrder) return;
  // Views may save their selection as persistent indices on this signal, so the list of those is
  // read only afterwards.
  emit layoutAboutToBeChanged();
  sortColumn = column;
  sortOrder = order;
  // Persistent indices (the current row, the selection) follow their nodes.
  const QModelIndexList before = persistentIndexList();
  std::vector<node> nodes;
  // Nodes are noted before arrange(), since a row number means another node afterwards. If a, b, c
  // becomes c, b, a, an index on a moves from row 0 to row 2.
  for (const QModelIndex& index : before) nodes.push_back(nodeAt(index.row()));
  arrange();
  QModelIndexList after;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const int row = rowOf(nodes[k]);
    after << (row < 0 ? QModelIndex() : index(row, before[int(k)].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

node ChildrenListModel::nodeAt(int row) const {
  // Row -1, as an invalid index gives, ends here too: callers get an invalid node and need no
  // check of their own.
  if (row < 0 || std::size_t(row) >= shownRows.size()) return node();
  return listed[shownRows[std::size_t(row)]];
}

node ChildrenListModel::shownNodeAt(int row) const {
  const node n = nodeAt(row);
  const DisplayTree* display = viewer.display();
  if (!n.isValid() || !display || !display->grouping()) return n;
  // With grouping on, a child may be drawn inside a group; the display then names the node under
  // the centre that holds it.
  return display->shownChildHolding(n, centreNode);
}

int ChildrenListModel::rowOf(node n) const {
  if (!n.isValid() || shownRows.empty()) return -1;
  // Empty means not built yet, as shownRows is known to have rows here. One sort then serves all
  // lookups until the next arrange().
  if (rowIndex.empty()) {
    rowIndex.reserve(shownRows.size());
    for (std::size_t row = 0; row < shownRows.size(); ++row)
      rowIndex.emplace_back(listed[shownRows[row]].id, int(row));
    std::sort(rowIndex.begin(), rowIndex.end());
  }
  // Rows start at 0, so -1 sorts before any real entry with this id. In {(3, 1), (7, 0)}, id 7
  // gives row 0, while id 5 lands on 7 as well and the id test turns it into -1.
  const auto at = std::lower_bound(rowIndex.begin(), rowIndex.end(), std::make_pair(n.id, -1));
  return at != rowIndex.end() && at->first == n.id ? at->second : -1;
}

int ChildrenListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat table have no children.
  return parent.isValid() ? 0 : int(shownRows.size());
}

int ChildrenListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant ChildrenListModel::data(const QModelIndex& index, int role) const {
  const node n = nodeAt(index.row());
  if (!n.isValid()) return QVariant();
  const int column = index.column();
  if (role == Qt::TextAlignmentRole)
    return column == NAME ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
  if (role == Qt::ToolTipRole && column == NAME) {
    // Where the view shows it when that is a group.
    const node shown = shownNodeAt(index.row());
    const QString label = QString::fromStdString(name(n));
    // The group is named only when the view shows something other than the node itself.
    if (shown == n || !shown.isValid()) return label;
    return tr("%1 (in \"%2\")").arg(label, QString::fromStdString(viewer.shownTree().label(shown)));
  }
  if (role != Qt::DisplayRole && role != SORT_ROLE) return QVariant();
  // SORT_ROLE gives figures as numbers, so that 9 compares below 10; the display role gives
  // formatted text.
  const bool raw = role == SORT_ROLE;
  switch (column) {
    case NAME:
      return QString::fromStdString(name(n));
    case WEIGHT: {
      const TreeAttributes::Attribute* weight = viewer.attributes().weight();
      if (!weight) return QVariant();
      const double total = figure(n, weight);
      return raw ? QVariant(total)
                 : QVariant(QString::fromStdString(TreeAttributes::shownNumber(total, *weight)));
    }
    case DESCENDANTS: {
      const unsigned count = viewer.tree().descendants(n);
      return raw ? QVariant(count) : QVariant(QString::fromStdString(HumanUnits::count(count)));
    }
    case COLOUR: {
      const TreeAttributes::Attribute* colour = colourAttribute();
      if (!colour) return QVariant();
      if (colour->type != AttributeType::NUMBER)
        return QString::fromStdString(viewer.attributes().shown(n, *colour));
      const double value = figure(n, colour);
      return raw ? QVariant(value)
                 : QVariant(QString::fromStdString(TreeAttributes::shownNumber(value, *colour)));
    }
    default:
      return QVariant();
  }
}

QVariant ChildrenListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case NAME:
      return tr("Name");
    case WEIGHT: {
      const TreeAttributes::Attribute* weight = viewer.attributes().weight();
      return weight ? QString::fromStdString(weight->name) : QString();
    }
    case DESCENDANTS:
      return tr("descendants");
    case COLOUR: {
      const TreeAttributes::Attribute* colour = colourAttribute();
      // ChildrenList hides this column while its title is empty, so no colouring must give an
      // empty string.
      return colour ? QString::fromStdString(colour->name) : QString();
    }
    default:
      return QVariant();
  }
}

}  // namespace vornis
