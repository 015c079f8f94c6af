#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/detail/IdMap.h>
#include <vornis/Node.h>
#include <vornis/Observable.h>
#include <memory>
#include <vector>

namespace vornis {

class DoubleProperty;
class Graph;
class LayoutProperty;
class SizeProperty;
class TreeShape;

/// The box of every node's subtree in a graph, kept per node: box(n) is what
/// computeBoundingBox gives for n and every node below it (along out-edges)
/// with the same layout, size and rotation properties and no edges. A query
/// costs O(1) while the drawing stays as it is, so zooming onto a subtree
/// costs nothing that grows with the subtree.
///
/// The extents listen to the graph (nodes and edges added or deleted) and to
/// the three properties (node values changed, the property deleted). A change
/// only marks them out of date; the next query computes all of them again in
/// one bottom-up pass over the graph, without recursion, so that a batch of
/// changes (a new layout) costs one pass. While observers are held, change
/// events wait in the queue, so every query then computes afresh.
///
/// Where the graph keeps a shape whose subtree boxes were drawn with the same
/// three properties and still hold (Graph::keptShape; the hierarchy view
/// makes them with its layout), those are used instead of a pass: the first
/// query costs O(1) too, and nothing per node is allocated.
///
/// Meant for trees and other acyclic graphs. Nodes on a cycle get at least
/// their own box and those of the nodes below the cycle.
class SubtreeExtents : public Observable {
 public:
  /// Extents of graph, which must outlive them or be deleted first (they
  /// then answer as for an empty graph). Nothing is computed yet.
  explicit SubtreeExtents(const Graph* graph);
  ~SubtreeExtents() override;

  const Graph* graph() const { return observedGraph; }

  /// The box of n and everything below it as layout, size and rotation draw
  /// them; any of the three may be null, with computeBoundingBox's meaning
  /// (no layout: the invalid box; no size: points; no rotation: unturned).
  /// Other properties than at the last query make the extents out of date.
  /// A node that is not in the graph gets its own box alone.
  BoundingBox box(node n, const LayoutProperty* layout, const SizeProperty* size,
                  const DoubleProperty* rotation);

  /// False until the next query recomputes after a change.
  bool upToDate() const { return valid; }

  void treatEvent(const Event& event) override;

 private:
  void use(const LayoutProperty* layout, const SizeProperty* size, const DoubleProperty* rotation);
  void recompute();

  const Graph* observedGraph;
  const LayoutProperty* layout = nullptr;
  const SizeProperty* size = nullptr;
  const DoubleProperty* rotation = nullptr;
  bool valid = false;
  /// Per node index of the graph (its id for a root graph): the subtree's box.
  std::vector<BoundingBox> boxes;
  /// Over a root graph the index is the node's id; over any other graph
  /// indexOfId maps ids to indices.
  bool indexIsId = true;
  IdMap<unsigned int> indexOfId;
  /// The graph's kept shape when its boxes serve (boxes is empty then).
  std::shared_ptr<const TreeShape> shape;
};

}  // namespace vornis
