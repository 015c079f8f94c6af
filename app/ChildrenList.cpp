#include "ChildrenList.h"

#include <vornis/DisplayTree.h>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "ChildrenListModel.h"
#include "HumanUnits.h"
#include "TreeIndex.h"
#include "Viewer.h"

namespace vornis {

namespace {

// The name column's room, in average characters, in the dock's width.
constexpr int NAME_CHARACTERS = 32;

}  // namespace

ChildrenList::ChildrenList(const Viewer& viewer, QWidget* parent)
    : QDockWidget(tr("Children"), parent),
      viewer(viewer),
      rows(new ChildrenListModel(viewer, this)),
      table(new QTreeView),
      filter(new QLineEdit) {
  setObjectName(QStringLiteral("childrenList"));
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(2, 2, 2, 2);
  filter->setPlaceholderText(tr("Filter the children"));
  filter->setClearButtonEnabled(true);
  layout->addWidget(filter);
  layout->addWidget(table);
  setWidget(content);

  table->setModel(rows);
  table->setRootIsDecorated(false);
  table->setUniformRowHeights(true);  // no row is measured: any number of rows opens at once
  table->setAllColumnsShowFocus(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMouseTracking(true);
  table->setAccessibleName(tr("Children of the central node"));
  // Sorted by the model itself (cheap for any number of rows); no indicator
  // at first: the rows keep the order of the tree until a header is clicked.
  QHeaderView* header = table->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionResizeMode(ChildrenListModel::NAME, QHeaderView::Stretch);
  // Numbers get the room of their widest usual text; nothing is measured per row.
  const QFontMetrics metrics = table->fontMetrics();
  const int padding = 2 * metrics.averageCharWidth();
  header->resizeSection(ChildrenListModel::WEIGHT,
                        metrics.horizontalAdvance(QStringLiteral("999.9 MiB")) + padding);
  header->resizeSection(ChildrenListModel::DESCENDANTS,
                        std::max(metrics.horizontalAdvance(QStringLiteral("9,999,999")),
                                 metrics.horizontalAdvance(tr("Descendants"))) +
                            padding);
  header->resizeSection(ChildrenListModel::COLOUR,
                        metrics.horizontalAdvance(QStringLiteral("9999999.99")) + padding);
  connect(header, &QHeaderView::sortIndicatorChanged, rows, &ChildrenListModel::sort);

  connect(filter, &QLineEdit::textChanged, this, [this](const QString& text) {
    rows->setFilter(text);
    updateTitle();
  });
  connect(table, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { activateRow(index.row()); });
  table->installEventFilter(this);
  table->viewport()->installEventFilter(this);
  updateColumns();
}

// Room for a name of NAME_CHARACTERS beside the figures' columns shown.
QSize ChildrenList::sizeHint() const {
  const QSize hint = QDockWidget::sizeHint();
  int figures = 0;
  for (int column = ChildrenListModel::NAME + 1; column < rows->columnCount(); ++column)
    if (!table->isColumnHidden(column)) figures += table->header()->sectionSize(column);
  const int wanted = NAME_CHARACTERS * fontMetrics().averageCharWidth() + figures;
  return QSize(std::max(hint.width(), wanted), hint.height());
}

// A filter typed for one centre would hide another's children without a
// word: a re-centring clears it.
void ChildrenList::showCentre(node centre) {
  hoveredRow = -1;
  if (!filter->text().isEmpty()) {
    const QSignalBlocker quiet(filter);
    filter->clear();
    rows->setFilter(QString());
  }
  rows->setCentre(centre);
  updateTitle();
  updateColumns();
}

// "Children of NAME (COUNT)", or while a filter hides some of them
// "(SHOWN of COUNT)".
void ChildrenList::updateTitle() {
  const node centre = rows->centre();
  if (!centre.isValid()) {
    setWindowTitle(tr("Children"));
    return;
  }
  const QString label = QString::fromStdString(viewer.shownTree().label(centre));
  const QString all = QString::fromStdString(HumanUnits::count(double(rows->listedCount())));
  if (std::size_t(rows->rowCount()) == rows->listedCount())
    setWindowTitle(tr("Children of %1 (%2)").arg(label, all));
  else
    setWindowTitle(
        tr("Children of %1 (%2 of %3)")
            .arg(label, QString::fromStdString(HumanUnits::count(double(rows->rowCount()))), all));
}

void ChildrenList::updateColumns() {
  table->setColumnHidden(ChildrenListModel::WEIGHT, !viewer.attributes().weight());
  table->setColumnHidden(
      ChildrenListModel::COLOUR,
      rows->headerData(ChildrenListModel::COLOUR, Qt::Horizontal).toString().isEmpty());
}

void ChildrenList::selectNode(node n) {
  const int row = rows->rowOf(n);
  if (row < 0) {
    table->clearSelection();
    return;
  }
  const QModelIndex index = rows->index(row, 0);
  table->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Followed from the view: bring it into sight. Hovered here: the rows
  // stay where the pointer is.
  if (!pointerInRows) table->scrollTo(index);
}

void ChildrenList::activateRow(int row) {
  const node n = rows->nodeAt(row);
  if (n.isValid()) emit nodeActivated(n);
}

bool ChildrenList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table->viewport()) {
    // Only the pointer's own moves hover a row: rows that scroll under a
    // resting pointer (the list following the view) do not.
    if (event->type() == QEvent::MouseMove) {
      pointerInRows = true;
      const int row = table->indexAt(static_cast<QMouseEvent*>(event)->pos()).row();
      if (row != hoveredRow) {
        hoveredRow = row;
        emit nodeHovered(rows->shownNodeAt(row));
      }
    }
    if (event->type() == QEvent::Leave) {
      pointerInRows = false;
      hoveredRow = -1;
      emit nodeHovered(node());
    }
  } else if (watched == table && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return QDockWidget::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      activateRow(table->currentIndex().row());
      return true;
    }
    if (key->key() == Qt::Key_Backspace) {
      emit climbRequested();
      return true;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}

}  // namespace vornis
