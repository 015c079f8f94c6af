#pragma once
#include <vornis/Graph.h>
#include <memory>
#include <vector>

namespace vornis::test {

template <typename T>
std::vector<T> collect(Iterator<T>* it) {
  std::vector<T> out;
  forEach(it, [&](T x) { out.push_back(x); });
  return out;
}

/// A tree from a parent table (parents[i] is the parent of node i, or -1).
inline std::unique_ptr<Graph> treeFromParents(const std::vector<int>& parents,
                                              std::vector<node>* nodes = nullptr) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> added;
  g->addNodes(static_cast<unsigned int>(parents.size()), &added);
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) g->addEdge(added[parents[i]], added[i]);
  if (nodes) *nodes = added;
  return g;
}

}  // namespace vornis::test
