#pragma once
#include <vornis/Edge.h>
#include <vornis/Node.h>
#include <vector>

namespace vornis {

class Graph;

/// The order of every node's children: the order of its out-edges in the
/// root graph, which sub-graphs, iterators, layouts and renderers all
/// follow. Sorting is a step of its own on the user's graph, so that what is
/// built from the graph later (a layout, a display tree) needs nothing to
/// map orders back and forth.
///
/// The operations work on graph's root (a sub-graph's order is its root's);
/// they return false, changing nothing, for a graph whose root is not a
/// graph of this library. Edge ids, edge ends, in-edge lists and property
/// values stay as they are; listeners of the root get REORDER_EDGES events.
///
/// The creation order, ascending edge ids, is the input order of a tree
/// read by an importer (built in bulk parent by parent, or edge by edge):
/// restore() gives it back, and a list in that order costs no memory of its
/// own again.
class ChildOrder {
 public:
  /// Puts n's out-edges in order, a permutation of them; false, changing
  /// nothing, when it is not one (or n is not a node of the graph).
  /// O(outdeg(n) log outdeg(n)); one REORDER_EDGES event for n when the
  /// order changed.
  static bool setOrder(Graph* graph, node n, const std::vector<edge>& order);

  /// Orders the out-edges of every node by the key of their target,
  /// keyById[target id], ascending. Ties keep the creation order (the sort
  /// is stable from it, whatever the order was before); a key that is NaN,
  /// or missing (an id beyond the vector), goes after every other.
  /// O(m log d) for m edges and the largest degree d, plus the root's id
  /// range; the lists that change take their count of 8-byte entries in
  /// the pool unless their new order is the creation order. One
  /// REORDER_EDGES event, with an invalid node, when any order changed.
  static bool sortByKey(Graph* graph, const std::vector<double>& keyById);

  /// Every node's out-edges in creation order again; the cost of
  /// sortByKey. True when nothing needed a change, too.
  static bool restore(Graph* graph);
};

}  // namespace vornis
