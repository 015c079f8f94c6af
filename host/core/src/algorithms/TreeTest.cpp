#include <vornis/TreeTest.h>

#include "GraphAccess.h"

namespace vornis {

bool TreeTest::isTree(const Graph* graph) {
  if (!graph || graph->numberOfNodes() == 0) return false;
  GraphAccess g(graph);
  unsigned int root = GraphAccess::NONE;
  for (unsigned int i = 0; i < g.size(); ++i) {
    if (!g.has(i)) continue;
    unsigned int d = g.indeg(i);
    if (d > 1) return false;
    if (d == 0) {
      if (root != GraphAccess::NONE) return false;
      root = i;
    }
  }
  if (root == GraphAccess::NONE) return false;
  // Every node has at most one in-edge, so a breadth-first walk from the
  // root meets each node once at most: no visited marks are needed.
  std::vector<unsigned int> queue;
  queue.reserve(g.nodeCount());
  queue.push_back(root);
  for (std::size_t head = 0; head < queue.size(); ++head)
    g.forOut(queue[head], [&](unsigned int, unsigned int child) { queue.push_back(child); });
  return queue.size() == g.nodeCount();
}

}  // namespace vornis
