/*
 * Reorders children by rewriting the out-edge lists of the root graph, whichever of its graphs is
 * passed in. Sorting by key and restoring share one pass over the nodes and differ only in their
 * comparison. Without a root graph the calls return false and change nothing.
 */
#include <vornis/ChildOrder.h>

#include <vornis/Graph.h>

#include <algorithm>
#include <cmath>

#include "graph/RootGraph.h"

namespace vornis {

namespace {

RootGraph* rootOf(Graph* graph) {
  return graph ? dynamic_cast<RootGraph*>(graph->getRoot()) : nullptr;
}

// Rewrites each node's list as order(entries) puts it, when that differs.
template <typename Order>
bool reorderAll(RootGraph& root, Order order) {
  bool changed = false;
  std::vector<AdjEntry> entries, before;
  for (unsigned int id = 0, bound = root.nodeIdBound(); id < bound; ++id) {
    if (!root.alive(id) || root.outCount(id) < 2) continue;
    entries.clear();
    root.forOut(id, [&](unsigned int e, unsigned int target) { entries.push_back({e, target}); });
    before.assign(entries.begin(), entries.end());
    order(entries);
    bool same = true;
    for (std::size_t k = 0; k < entries.size() && same; ++k)
      same = entries[k].edge == before[k].edge;
    // Lists already in order are not written, so repeating a sort sends no notification.
    if (same) continue;
    root.writeOutEdgeOrder(id, entries.data(), static_cast<unsigned int>(entries.size()));
    changed = true;
  }
  // Sent once, after the last list is written, with a default node() rather than per node.
  if (changed) root.notifyEdgeOrder(node());
  return changed;
}

}  // namespace

bool ChildOrder::setOrder(Graph* graph, node n, const std::vector<edge>& order) {
  RootGraph* root = rootOf(graph);
  return root && root->setOutEdgeOrder(n, order);
}

bool ChildOrder::sortByKey(Graph* graph, const std::vector<double>& keyById) {
  RootGraph* root = rootOf(graph);
  if (!root) return false;
  // A short keyById is allowed: ids past its end count as NaN.
  auto key = [&](unsigned int id) { return id < keyById.size() ? keyById[id] : std::nan(""); };
  reorderAll(*root, [&](std::vector<AdjEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [&](const AdjEntry& a, const AdjEntry& b) {
      const double ka = key(a.node), kb = key(b.node);
      const bool na = std::isnan(ka), nb = std::isnan(kb);
      // std::sort needs a strict weak ordering, which NaN would break in the comparison below.
      // Keys 2, NaN, 1 end as 1, 2, NaN.
      if (na != nb) return nb;  // NaN last
      if (!na && ka != kb) return ka < kb;
      // Ties go by edge id, so the result does not depend on the previous order.
      return a.edge < b.edge;
    });
  });
  return true;
}

bool ChildOrder::restore(Graph* graph) {
  RootGraph* root = rootOf(graph);
  if (!root) return false;
  reorderAll(*root, [](std::vector<AdjEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const AdjEntry& a, const AdjEntry& b) { return a.edge < b.edge; });
  });
  return true;
}

}  // namespace vornis
