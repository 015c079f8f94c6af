// The order of a node's out-edges in a root graph: what ChildOrder sorts.
#include <algorithm>

#include "RootGraph.h"

namespace vornis {

bool RootGraph::setOutEdgeOrder(node n, const std::vector<edge>& order) {
  if (!alive(n.id) || order.size() != outCount(n.id)) return false;
  std::vector<unsigned int> ids;
  ids.reserve(order.size());
  for (edge e : order) {
    if (!edgeAlive(e.id) || edgeEnds[e.id].source != n.id) return false;
    ids.push_back(e.id);
  }
  // As many edges as the list holds, all of them n's out-edges: a
  // permutation unless one is named twice.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
  bool same = true;
  for (unsigned int k = 0; k < order.size() && same; ++k)
    same = outEntry(n.id, k).edge == order[k].id;
  if (same) return true;
  std::vector<AdjEntry> entries;
  entries.reserve(order.size());
  for (edge e : order) entries.push_back(AdjEntry{e.id, edgeEnds[e.id].target});
  writeOutEdgeOrder(n.id, entries.data(), static_cast<unsigned int>(entries.size()));
  notifyEdgeOrder(n);
  return true;
}

}  // namespace vornis
