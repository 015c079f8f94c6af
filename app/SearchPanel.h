#pragma once
#include <vornis/Node.h>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "NodeSearch.h"

class QCompleter;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolBar;
class QWidget;

namespace vornis {

class Graph;
class Viewer;

/// The window's search: a row of its own (a tool bar shown by Ctrl+F, put
/// away by Escape) with the field, the count of matches and buttons for the
/// previous and next match. Typing lists the best matches (the label equal
/// to the text first, then those starting with it, then those containing
/// it; shallower before deeper; then tree order) with their paths, as wide
/// as the window allows and elided in the middle of the path, the name kept
/// whole; Up and Down choose, Enter goes to the chosen one or the first.
/// While a query stands, the tree keeps showing where its matches are: each
/// labelled node of the navigator says how many lie below it ("vis  ·  12")
/// and the depth bar how many lie at each level below the centre; F3 and
/// Shift+F3 go to the next and previous match in tree order ("match 3 of
/// 12"). Every walk is the navigator's re-centring on the node (one flight).
///
/// The search is over the tree the view shows (groups of crowded nodes
/// never match). Its index is built at the first query after the tree
/// changed (O(n)); a query is one pass over the labels, the ranking O(m) for
/// m matches, each note O(log m).
class SearchPanel : public QObject {
  Q_OBJECT
 public:
  /// The most matches the list shows.
  static constexpr unsigned SHOWN_MATCHES = 10;

  SearchPanel(Viewer& viewer, QWidget* window);
  ~SearchPanel() override;

  /// The row to add to the window (hidden until open()).
  QToolBar* toolBar() const { return bar; }
  QLineEdit* field() const { return search; }
  QLabel* countLabel() const { return count; }
  QCompleter* completer() const { return completions; }

  /// Shows the row and puts the keys in the field, its text selected.
  void open();
  /// Hides the row and gives the keys back to the view.
  void close();
  /// Forgets the index and the query (another tree is shown).
  void reset();
  /// Runs the query again on the tree shown now (the same input read again
  /// or regrouped), keeping the field's text.
  void requery();
  /// Goes to the i-th entry of the list (0: the best). False with a message
  /// when there is none or the navigator did not go there.
  bool walkToListed(int i, std::string& error);
  /// Goes to the next (or previous) match in tree order, wrapping around.
  bool step(bool forward, std::string& error);

  /// The matches of the current query, in tree order.
  const std::vector<node> matchNodes() const;
  /// How many matches lie in n's subtree (n included); 0 without a query.
  unsigned countBelow(node n) const;

 Q_SIGNALS:
  /// A line for the status bar ("match 3 of 12", why a walk failed).
  void message(const QString& text);

 private:
  void queryChanged(const QString& text);
  void entered();
  void listRows();
  void showNotes();
  bool walkTo(node target, std::string& error);
  const NodeSearch& index();
  /// walk, made from matches where it is not yet.
  const std::vector<unsigned>& walkOrder();

  Viewer& viewer;
  QWidget* window;
  QToolBar* bar;
  QLineEdit* search;
  QLabel* count;
  QCompleter* completions;
  QStandardItemModel* rows;
  std::unique_ptr<NodeSearch> indexed;  // of indexedGraph, made at the first query
  const Graph* indexedGraph = nullptr;
  std::string query;
  std::vector<unsigned> matches;  // positions of the index, ascending (tree order)
  std::vector<unsigned> best;     // the listed ones, best first
  std::vector<unsigned> walk;     // matches in the user's tree order, made at the first F3
  int current = -1;               // the match F3 went to last, in walk
};

}  // namespace vornis
