/*
 * Turns the text of the find field into lists of matching nodes and re-centres the navigator on
 * the one chosen. An edit sets the query, asks the index for all matches and ranks the few to
 * list, then refreshes the rows and the counts shown in the view. Matches are held as positions of
 * the current index, so they lose their meaning when it is rebuilt and must be searched for again.
 * The list's rows count into the ranked matches, while F3 steps through the same matches in the
 * user's order, put together only when first needed. Failures travel back as text, which the
 * signal handlers pass on to the status bar.
 */
#include "SearchPanel.h"

#include <vornis/DoubleProperty.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "Viewer.h"

namespace vornis {
namespace {

const QString SEPARATOR = QStringLiteral(" \u203a ");  // "›"
const QString BETWEEN = QStringLiteral("  \u2014  ");  // "—"

// Only exactly one takes the singular: 1 gives "1 match", 0 gives "0 matches".
QString counted(std::size_t n, const char* one, const char* many) {
  return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

}  // namespace

// The window owns the panel and the bar, and the bar owns the field and the count. Connections
// have this as their context, so Qt cuts them when the panel goes; the label note set at the end
// is a plain callback and has to be withdrawn by the destructor.
SearchPanel::SearchPanel(Viewer& viewer, QWidget* window)
    : QObject(window), viewer(viewer), window(window) {
  bar = new QToolBar(tr("Find"), window);
  bar->setObjectName(QStringLiteral("find"));
  bar->setMovable(false);
  search = new QLineEdit(bar);
  search->setPlaceholderText(tr("Find a node (Ctrl+F)"));
  search->setClearButtonEnabled(true);
  search->setMinimumWidth(320);
  rows = new QStandardItemModel(this);
  completions = new QCompleter(rows, this);
  // The matches are ours (ranked substrings without case); the completer only lists them.
  completions->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  // One row more than the matches listed, so that the closing line with the full count shows
  // without scrolling: 10 + 1 = 11.
  completions->setMaxVisibleItems(static_cast<int>(SHOWN_MATCHES) + 1);
  search->setCompleter(completions);
  count = new QLabel(bar);
  bar->addWidget(search);
  QStyle* style = window->style();
  QAction* previous =
      bar->addAction(style->standardIcon(QStyle::SP_ArrowUp), tr("Previous match (Shift+F3)"));
  QAction* next = bar->addAction(style->standardIcon(QStyle::SP_ArrowDown), tr("Next match (F3)"));
  bar->addWidget(count);
  // Shared by both buttons. step() announces a success itself, so only the failure is left to
  // report.
  auto report = [this](bool forward) {
    std::string error;
    if (!step(forward, error)) Q_EMIT message(QString::fromStdString(error));
  };
  connect(previous, &QAction::triggered, this, [report] { report(false); });
  connect(next, &QAction::triggered, this, [report] { report(true); });
  // textEdited comes from the user's typing only, so the text the completer writes into the field
  // when a row is chosen starts no new search.
  connect(search, &QLineEdit::textEdited, this, &SearchPanel::queryChanged);
  // Cleared with its button, the query goes and so do the counts.
  connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty() && !query.empty()) queryChanged(text);
  });
  connect(search, &QLineEdit::returnPressed, this, &SearchPanel::entered);
  connect(completions, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
          [this](const QModelIndex& chosen) {
            std::string error;
            if (!walkToListed(chosen.row(), error)) Q_EMIT message(QString::fromStdString(error));
          });
  // Escape in the field puts the row away and gives the keys back to the view.
  auto* away =
      new QShortcut(QKeySequence(Qt::Key_Escape), search, nullptr, nullptr, Qt::WidgetShortcut);
  connect(away, &QShortcut::activated, this, &SearchPanel::close);
  // A re-centring changes which levels lie below the centre.
  connect(&viewer.widget()->navigation(), &NavigationState::centreChanged, this,
          &SearchPanel::showNotes);
  // The callback works the number out each time it is asked, so labels follow the query without
  // being set again. A count of 0 gives an empty note instead of "0".
  viewer.setLabelNote([this](node n) {
    const unsigned below = countBelow(n);
    return below ? QStringLiteral("\u00b7  %1").arg(below).toStdString() : std::string();
  });
  bar->hide();
}

// The note callback holds this, so it must be gone before the panel is. The viewer has to be still
// alive here.
SearchPanel::~SearchPanel() {
  viewer.setLabelNote(nullptr);
  viewer.widget()->navigation().setLevelNotes({});
}

void SearchPanel::open() {
  bar->show();
  search->setFocus(Qt::ShortcutFocusReason);
  search->selectAll();
}

void SearchPanel::close() {
  completions->popup()->hide();
  bar->hide();
  viewer.widget()->setFocus();
}

void SearchPanel::reset() {
  indexed.reset();
  indexedGraph = nullptr;
  query.clear();
  matches.clear();
  walk.clear();
  best.clear();
  current = -1;
  rows->clear();
  count->clear();
  // query must already be empty at this point: clearing the field emits textChanged, and with a
  // query left that would run queryChanged() and build an index again.
  search->clear();
  viewer.widget()->navigation().setLevelNotes({});
}

// index() compares graph addresses only and would not notice a graph changed in place, so the
// index is dropped first. Unlike typing, this leaves the list closed.
void SearchPanel::requery() {
  indexed.reset();
  indexedGraph = nullptr;
  if (query.empty()) {
    viewer.widget()->navigation().setLevelNotes({});
    return;
  }
  const NodeSearch& found = index();
  matches = found.findAll(query);
  walk.clear();
  best = found.ranked(matches, query, SHOWN_MATCHES);
  current = -1;
  count->setText(counted(matches.size(), "match", "matches"));
  listRows();
  showNotes();
}

// A rebuild leaves matches, best and walk with positions of the old index, so callers must refill
// them straight away. The reference holds until the next rebuild or reset.
const NodeSearch& SearchPanel::index() {
  // Another graph (opened, refreshed, regrouped): index it anew.
  if (!indexed || indexedGraph != viewer.shownGraph()) {
    indexedGraph = viewer.shownGraph();
    indexed = std::make_unique<NodeSearch>(indexedGraph, viewer.graph());
    current = -1;
  }
  return *indexed;
}

void SearchPanel::queryChanged(const QString& text) {
  query = text.toStdString();
  const NodeSearch& found = index();
  matches = found.findAll(query);
  walk.clear();
  best = found.ranked(matches, query, SHOWN_MATCHES);
  current = -1;
  // No query leaves the label blank, while a query without hits says "0 matches".
  count->setText(query.empty() ? QString() : counted(matches.size(), "match", "matches"));
  listRows();
  showNotes();
  if (!best.empty()) completions->complete();
}

// Each row: the name, then its path, elided in the middle where the window
// is too narrow for it; the name stays whole.
void SearchPanel::listRows() {
  rows->clear();
  const QFontMetrics metrics(completions->popup()->font());
  // In a window 1000 pixels wide the list may take 960; below 280 it keeps 240 and may be wider
  // than the window.
  const int room = std::max(240, window->width() - 40);
  int widest = search->width();
  // Rows are added in the order of best, so a row's number is its index there; walkToListed()
  // relies on this.
  for (unsigned position : best) {
    const node n = indexed->nodeAt(position);
    // The user's path, as search speaks of real nodes (groups hold no match).
    const TreeIndex& tree = viewer.tree();
    const QString name = QString::fromStdString(tree.label(n));
    QStringList parts;
    for (const std::string& label : tree.pathLabels(n)) parts << QString::fromStdString(label);
    const QString path = parts.join(SEPARATOR);
    // The path gets what the name leaves: with room 960 and 200 for name and dash, it is elided to
    // 760.
    const int forPath = room - metrics.horizontalAdvance(name + BETWEEN);
    const QString shown = name + BETWEEN + metrics.elidedText(path, Qt::ElideMiddle, forPath);
    auto* row = new QStandardItem(shown);
    row->setToolTip(path);
    row->setEditable(false);
    rows->appendRow(row);
    widest = std::max(widest, metrics.horizontalAdvance(shown));
  }
  if (matches.size() > best.size()) {
    // The count closes the list; it is no match to go to.
    auto* more = new QStandardItem(tr("%1 in all: F3 goes through them in tree order")
                                       .arg(counted(matches.size(), "match", "matches")));
    // Without flags the line can be neither selected nor activated. Its row number equals
    // best.size(), which walkToListed() would refuse as well.
    more->setFlags(Qt::NoItemFlags);
    rows->appendRow(more);
    widest = std::max(widest, metrics.horizontalAdvance(more->text()));
  }
  QAbstractItemView* popup = completions->popup();
  const int frame =
      2 * popup->frameWidth() + popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // A widest row of 500 with a frame of 20 asks for 536 pixels, cut to room where that is less.
  popup->setMinimumWidth(std::min(widest + frame + 16, room));
}

// Runs after each search and each re-centring. Without matches the notes stay empty, and passing
// them on wipes the earlier ones.
void SearchPanel::showNotes() {
  NavigationState& navigation = viewer.widget()->navigation();
  std::vector<std::string> notes;
  const node centre = navigation.centre();
  if (indexed && !matches.empty() && viewer.shownTree().contains(centre)) {
    // The depth bar's boxes are the levels of the graph shown ("DagLevel"),
    // where groups may stand between a node and its children: each match
    // is counted at its box, whatever the groups add.
    const Graph* shownGraph = viewer.shownGraph();
    // Null when the property is missing or is not of doubles; levels then come from the index's
    // own depths, for the matches and the centre alike.
    const auto* levels =
        shownGraph->existProperty(names::DAG_LEVEL)
            ? dynamic_cast<const DoubleProperty*>(shownGraph->getProperty(names::DAG_LEVEL))
            : nullptr;
    // Negative values are raised to 0 before the cast, as converting a negative double to an
    // unsigned type is undefined.
    auto levelOf = [&](unsigned position) -> std::size_t {
      if (levels)
        return static_cast<std::size_t>(
            std::max(0.0, levels->getNodeValue(indexed->nodeAt(position))));
      return indexed->depthAt(position);
    };
    // matches is ascending, so those under the centre form one run, from first up to but not
    // including last.
    const auto [first, last] = indexed->below(matches, centre);
    const std::size_t top =
        levels ? static_cast<std::size_t>(std::max(0.0, levels->getNodeValue(centre)))
               : indexed->depthAt(indexed->positionOf(centre));
    std::vector<unsigned> counts;
    for (std::size_t i = first; i < last; ++i) {
      const std::size_t level = levelOf(matches[i]);
      // Levels below the centre only: its own is named by the centre's label.
      if (level <= top) continue;
      // Grows to the deepest level met. With the centre at level 2 and matches at 3, 3 and 5,
      // counts ends as 0 0 0 2 0 1, and the zeros become empty notes.
      if (counts.size() <= level) counts.resize(level + 1, 0);
      ++counts[level];
    }
    notes.resize(counts.size());
    for (std::size_t level = 0; level < counts.size(); ++level)
      if (counts[level] > 0) notes[level] = std::to_string(counts[level]);
  }
  navigation.setLevelNotes(std::move(notes));
  viewer.widget()->redraw();
}

void SearchPanel::entered() {
  // The list's Enter walks the chosen row itself (QCompleter::activated).
  if (completions->popup()->isVisible() && completions->popup()->currentIndex().isValid()) return;
  // Enter with nothing listed does nothing, not even a message; otherwise it means the best match.
  if (best.empty()) return;
  std::string error;
  if (!walkToListed(0, error)) Q_EMIT message(QString::fromStdString(error));
}

bool SearchPanel::walkToListed(int i, std::string& error) {
  if (i < 0 || static_cast<size_t>(i) >= best.size()) {
    error = "no such match";
    return false;
  }
  const unsigned position = best[static_cast<size_t>(i)];
  completions->popup()->hide();
  const std::vector<unsigned>& order = walkOrder();
  // Puts F3 at the chosen match: if it is fifth of 12 in walk, current becomes 4 and the next F3
  // shows "match 6 of 12".
  current = static_cast<int>(std::find(order.begin(), order.end(), position) - order.begin());
  viewer.widget()->setFocus();
  return walkTo(indexed->nodeAt(position), error);
}

bool SearchPanel::step(bool forward, std::string& error) {
  if (!indexed || indexedGraph != viewer.shownGraph() || matches.empty()) {
    error = query.empty() ? "nothing to look for: Ctrl+F opens the search"
                          : "no node matches \"" + query + "\"";
    return false;
  }
  const int total = static_cast<int>(matches.size());
  // Before the first step current is -1, so forward starts at 0 and backward at the last. Going
  // back adds total - 1 because % of a negative number stays negative in C++: from 0 of 12, (0 +
  // 11) % 12 = 11. current moves even when the walk then fails.
  current = current < 0 ? (forward ? 0 : total - 1) : (current + (forward ? 1 : total - 1)) % total;
  completions->popup()->hide();
  if (!walkTo(indexed->nodeAt(walkOrder()[static_cast<size_t>(current)]), error)) return false;
  const QString where = tr("match %1 of %2").arg(current + 1).arg(total);
  count->setText(where);
  Q_EMIT message(where);
  return true;
}

bool SearchPanel::walkTo(node target, std::string& error) {
  if (viewer.widget()->navigation().requestCentre(target)) return true;
  error = "the navigator did not go to \"" + viewer.shownTree().label(target) + "\"";
  return false;
}

// An empty walk is the only sign that it must be made, so whoever changes matches has to clear it.
// step() wraps at matches.size() but indexes walk, so both need the same length.
const std::vector<unsigned>& SearchPanel::walkOrder() {
  // F3 goes through the user's tree in its order, whatever groups the view
  // shows the matches in.
  if (walk.empty() && !matches.empty()) walk = indexed->inUserOrder(matches);
  return walk;
}

const std::vector<node> SearchPanel::matchNodes() const {
  std::vector<node> found;
  if (!indexed) return found;
  found.reserve(matches.size());
  for (unsigned position : matches) found.push_back(indexed->nodeAt(position));
  return found;
}

// An index of another graph answers 0, since n would not belong to the tree its positions
// describe.
unsigned SearchPanel::countBelow(node n) const {
  if (!indexed || matches.empty() || indexedGraph != viewer.shownGraph()) return 0;
  return indexed->countBelow(matches, n);
}

}  // namespace vornis
