#pragma once
// Trees for the tests of every folder, built the same way everywhere.
#include <vornis/Graph.h>
#include <vornis/Iterator.h>
#include <memory>
#include <utility>
#include <vector>

namespace vornis::testsupport {

/// A new root graph whose node i has parent parents[i] (-1 for none): nodes
/// added in index order (ids 0..n-1), edges parent -> child added in bulk
/// in the index order of the child. nodes, when given, receives the nodes.
inline std::unique_ptr<Graph> treeFromParents(const std::vector<int>& parents,
                                              std::vector<node>* nodes = nullptr) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> added;
  g->addNodes(static_cast<unsigned int>(parents.size()), &added);
  std::vector<std::pair<node, node>> ends;
  ends.reserve(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) ends.emplace_back(added[parents[i]], added[i]);
  g->addEdges(ends);
  if (nodes) *nodes = std::move(added);
  return g;
}

/// Node n and every node below it, walked with an explicit stack (any
/// depth), parents before their children.
inline std::vector<node> nodesBelow(const Graph& g, node n) {
  std::vector<node> out, pending{n};
  while (!pending.empty()) {
    const node v = pending.back();
    pending.pop_back();
    out.push_back(v);
    forEach(g.getOutNodes(v), [&](node c) { pending.push_back(c); });
  }
  return out;
}

}  // namespace vornis::testsupport
