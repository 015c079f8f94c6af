#pragma once
#include <vornis/Node.h>
#include <vornis/Observable.h>
#include <vornis/detail/IdMap.h>
#include <memory>
#include <vector>

namespace vornis {

class DoubleProperty;
class Graph;
class TreeShape;

/// Figures of every node's subtree in a graph, kept per node: the number of
/// nodes below it (along out-edges, the node itself excluded) and, for each
/// summed property, the sum of its node values over the node and every node
/// below it. A query costs O(1) while the graph and the summed properties
/// stay as they are, so a status line, a sort or a colouring by subtree
/// size costs nothing that grows with the subtree.
///
/// The totals listen to the graph (nodes and edges added or deleted) and to
/// the summed properties (node values changed, the property deleted). A
/// change only marks them out of date; the next query computes all of them
/// again in one bottom-up pass over the graph, without recursion (about the
/// cost of one pass of SubtreeExtents), so a batch of changes costs one
/// pass. While observers are held, change events wait in the queue, so
/// every query then computes afresh. Reordering children changes nothing.
///
/// Memory: 4 bytes per node for the counts and 8 per node for each summed
/// property, allocated by the first query. While nothing is summed and the
/// graph keeps a tree's shape (Graph::keptShape), the counts are the shape's:
/// the first query costs O(1) too, and nothing is allocated. Values that are not finite add
/// nothing to a sum (a node's own such value stays out too).
///
/// Meant for trees and other acyclic graphs: in a graph where a node is
/// reachable along several paths it is counted once per path; nodes on a
/// cycle get at least themselves and what hangs below the cycle.
class SubtreeTotals : public Observable {
 public:
  /// Totals of graph, which must outlive them or be deleted first (they
  /// then answer as for an empty graph). Nothing is computed yet.
  explicit SubtreeTotals(const Graph* graph);
  ~SubtreeTotals() override;

  const Graph* graph() const { return observedGraph; }

  /// Makes values one of the summed properties (a property of the graph or
  /// of an ancestor); the totals are then out of date. Nothing when it is
  /// summed already or null. O(summed properties).
  void addSummed(const DoubleProperty* values);
  /// Stops summing values; the others stay up to date. O(summed properties).
  void removeSummed(const DoubleProperty* values);
  /// The summed properties, in the order they were added (a deleted one is
  /// dropped).
  const std::vector<const DoubleProperty*>& summed() const { return properties; }

  /// The number of nodes below n; 0 for a node that is not in the graph.
  unsigned int descendants(node n);
  /// The sum of values over n and every node below it. values is added to
  /// the summed properties first when it is not one of them (which makes
  /// this one query compute the totals again). A node that is not in the
  /// graph gives its own value (0 when not finite); a null property 0.
  double sum(node n, const DoubleProperty* values);

  /// False until the next query recomputes after a change.
  bool upToDate() const { return valid; }

  void treatEvent(const Event& event) override;

 private:
  void recompute();
  /// The index of n in the arrays; node::INVALID_ID when n is not in the graph.
  unsigned int indexOf(node n) const;

  const Graph* observedGraph;
  std::vector<const DoubleProperty*> properties;
  bool valid = false;
  /// Per node index of the graph (its id for a root graph).
  std::vector<unsigned int> below;
  /// sums[k] holds the subtree sums of properties[k], per node index.
  std::vector<std::vector<double>> sums;
  bool indexIsId = true;
  IdMap<unsigned int> indexOfId;
  /// The graph's kept shape while its counts serve (below is empty then).
  std::shared_ptr<const TreeShape> shape;
};

}  // namespace vornis
