/*
 * Numbers a graph's nodes and gives their edges by index. A root graph is read in place through
 * its pointer, while any other graph is copied once, so later changes to it do not show. The copy
 * first settles the index of each node, then gathers the out-lists, and last derives the in-lists
 * from those.
 */
#include "GraphAccess.h"

#include <algorithm>

namespace vornis {

GraphAccess::GraphAccess(const Graph* graph) {
  root = dynamic_cast<const RootGraph*>(graph);
  if (root) {
    bound = root->nodeIdBound();
    nodes = root->numberOfNodes();
    return;
  }
  snapshot(graph);
}

// snapshot() already calls this while it fills the tables, so an id not entered yet must come back
// as INVALID_ID.
unsigned int GraphAccess::indexOf(node n) const {
  if (root) return root->alive(n.id) ? n.id : node::INVALID_ID;
  if (denseIndex) return n.id < indexById.size() ? indexById[n.id] : node::INVALID_ID;
  const unsigned int* i = indexMap.find(n.id);
  return i ? *i : node::INVALID_ID;
}

void GraphAccess::snapshot(const Graph* graph) {
  forEach(graph->getNodes(), [&](node n) {
    if (n.isValid()) order.push_back(n);
  });
  unsigned int maxId = 0;
  for (node n : order) maxId = std::max(maxId, n.id);
  // A table by id when the ids are dense enough, a hash map otherwise (a
  // small decorator of a big graph).
  denseIndex = !order.empty() && std::size_t(maxId) < 4 * order.size() + 64;
  // With 10 nodes the table serves a largest id up to 103, as 103 < 4 * 10 + 64; from 104 on the
  // map is used.
  if (denseIndex) indexById.assign(std::size_t(maxId) + 1, node::INVALID_ID);
  std::vector<node> unique;
  unique.reserve(order.size());
  for (node n : order) {
    if (indexOf(n) != node::INVALID_ID) continue;  // a node listed twice counts once
    unsigned int index = static_cast<unsigned int>(unique.size());
    if (denseIndex)
      indexById[n.id] = index;
    else
      indexMap.set(n.id, index);
    unique.push_back(n);
  }
  order.swap(unique);
  bound = nodes = static_cast<unsigned int>(order.size());

  outStart.assign(std::size_t(bound) + 1, 0);
  std::vector<unsigned int> inCount(std::size_t(bound) + 1, 0);
  for (unsigned int i = 0; i < bound; ++i) {
    outStart[i] = static_cast<unsigned int>(outNode.size());
    forEach(graph->getOutEdges(order[i]), [&](edge e) {
      unsigned int t = indexOf(graph->opposite(e, order[i]));
      if (t == node::INVALID_ID) return;  // an edge leaving the graph: not ours
      outNode.push_back(t);
      outEdge.push_back(e.id);
      ++inCount[t];
    });
  }
  outStart[bound] = static_cast<unsigned int>(outNode.size());

  inStart.assign(std::size_t(bound) + 1, 0);
  for (unsigned int i = 0; i < bound; ++i) inStart[i + 1] = inStart[i] + inCount[i];
  inNode.resize(outNode.size());
  inEdge.resize(outNode.size());
  // The next free slot of each in-list. In-counts 0, 2, 1 give starts 0, 0, 2, 3, so the sources
  // of index 1 fill slots 0 and 1.
  std::vector<unsigned int> fill(inStart.begin(), inStart.end() - 1);
  for (unsigned int i = 0; i < bound; ++i)
    for (unsigned int k = outStart[i]; k < outStart[i + 1]; ++k) {
      unsigned int slot = fill[outNode[k]]++;
      inNode[slot] = i;
      inEdge[slot] = outEdge[k];
    }
}

}  // namespace vornis
