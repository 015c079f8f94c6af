#include <vornis/TreeTest.h>

#include <vornis/TreeShape.h>
#include "GraphAccess.h"
#include "LevelSweep.h"

namespace vornis {

bool TreeTest::isTree(const Graph* graph) {
  if (!graph || graph->numberOfNodes() == 0) return false;
  // The layout's sweep has answered already.
  if (const std::shared_ptr<const TreeShape> shape = graph->keptShape()) return shape->isTree();
  GraphAccess g(graph);
  unsigned int root = node::INVALID_ID;
  for (unsigned int i = 0; i < g.size(); ++i) {
    if (!g.has(i)) continue;
    unsigned int d = g.indeg(i);
    if (d > 1) return false;
    if (d == 0) {
      if (root != node::INVALID_ID) return false;
      root = i;
    }
  }
  if (root == node::INVALID_ID) return false;
  // Every node has at most one in-edge and the root is the only source:
  // a tree when the sweep from it places every node.
  const LevelSweep sweep(g, LevelSweep::Direction::DOWN, LevelSweep::Rule::FIRST_MET);
  return sweep.order.size() == g.nodeCount();
}

}  // namespace vornis
