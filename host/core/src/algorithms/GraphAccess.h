#pragma once
#include <vornis/Graph.h>
#include <vornis/detail/IdMap.h>
#include <vector>
#include "../graph/RootGraph.h"

namespace vornis {

/// The adjacency of a graph as whole-graph passes need it: nodes numbered
/// by an index, neighbours as indices. Over a root graph the index is the
/// id and the lists are read in place (dead ids are skipped with has()).
/// Any other graph (sub-graph, decorator) is read once through its own
/// queries into compressed arrays, so that it answers as it chooses to.
class GraphAccess {
 public:
  explicit GraphAccess(const Graph* graph);

  /// One more than the largest index.
  unsigned int size() const { return bound; }
  /// Number of nodes.
  unsigned int nodeCount() const { return nodes; }
  bool has(unsigned int i) const { return root ? root->alive(i) : true; }
  node toNode(unsigned int i) const { return root ? node(i) : order[i]; }
  /// The index of n, or node::INVALID_ID when n is not a node of the graph.
  unsigned int indexOf(node n) const;

  unsigned int indeg(unsigned int i) const {
    return root ? root->inCount(i) : inStart[i + 1] - inStart[i];
  }
  unsigned int outdeg(unsigned int i) const {
    return root ? root->outCount(i) : outStart[i + 1] - outStart[i];
  }

  /// f(edge id, index of the target) for every out-edge of i.
  template <typename F>
  void forOut(unsigned int i, F&& f) const {
    if (root) {
      root->forOut(i, f);
    } else {
      for (unsigned int k = outStart[i]; k < outStart[i + 1]; ++k) f(outEdge[k], outNode[k]);
    }
  }
  /// f(edge id, index of the source) for every in-edge of i.
  template <typename F>
  void forIn(unsigned int i, F&& f) const {
    if (root) {
      root->forIn(i, f);
    } else {
      for (unsigned int k = inStart[i]; k < inStart[i + 1]; ++k) f(inEdge[k], inNode[k]);
    }
  }

  /// The graph's nodes, in index order, and one value per index: the bulk
  /// form in which the passes write their results.
  template <typename T, typename V>
  void collect(const std::vector<V>& byIndex, std::vector<node>& outNodes,
               std::vector<T>& outValues) const {
    outNodes.reserve(nodes);
    outValues.reserve(nodes);
    for (unsigned int i = 0; i < bound; ++i)
      if (has(i)) {
        outNodes.push_back(toNode(i));
        outValues.push_back(static_cast<T>(byIndex[i]));
      }
  }

 private:
  void snapshot(const Graph* graph);

  const RootGraph* root = nullptr;
  unsigned int bound = 0;
  unsigned int nodes = 0;
  // The snapshot of a graph that is not a root.
  std::vector<node> order;
  bool denseIndex = false;
  std::vector<unsigned int> indexById;
  IdMap<unsigned int> indexMap;
  std::vector<unsigned int> outStart, outNode, outEdge;
  std::vector<unsigned int> inStart, inNode, inEdge;
};

}  // namespace vornis
