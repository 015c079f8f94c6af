#pragma once
// Generated trees for the benchmarks, as parent tables: parents[v] is the
// parent of node v, and the root's entry is node::INVALID_ID (UINT_MAX). A graph
// built from a table with buildGraph() has node ids equal to the indices.
#include <vornis/Graph.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace vornis::bench {

/// Random recursive tree: the parent of node i is uniform below i (fixed
/// seed). With shuffle, the ids are then renamed by a random permutation
/// (Fisher-Yates, its own fixed seed), so that id order says nothing of the
/// tree order (children before parents, siblings far apart): node i becomes
/// perm[i], and its parent perm[parent(i)].
inline std::vector<unsigned int> randomRecursiveTree(unsigned int count, bool shuffle = true,
                                                     std::uint64_t seed = 42) {
  std::mt19937_64 random(seed);
  std::vector<unsigned int> parents(count, node::INVALID_ID);
  for (unsigned int i = 1; i < count; ++i) parents[i] = static_cast<unsigned int>(random() % i);
  if (!shuffle || count == 0) return parents;
  std::vector<unsigned int> perm(count);
  std::iota(perm.begin(), perm.end(), 0u);
  std::mt19937_64 shuffler(seed + 1);
  for (unsigned int i = count - 1; i > 0; --i)
    std::swap(perm[i], perm[static_cast<unsigned int>(shuffler() % (std::uint64_t(i) + 1))]);
  std::vector<unsigned int> renamed(count, node::INVALID_ID);
  for (unsigned int i = 1; i < count; ++i) renamed[perm[i]] = perm[parents[i]];
  return renamed;
}

/// 0 -> 1 -> ... -> count-1.
inline std::vector<unsigned int> pathTree(unsigned int count) {
  std::vector<unsigned int> parents(count, node::INVALID_ID);
  for (unsigned int i = 1; i < count; ++i) parents[i] = i - 1;
  return parents;
}

/// Node 0 with children 1 .. leaves.
inline std::vector<unsigned int> starTree(unsigned int leaves) {
  std::vector<unsigned int> parents(std::size_t(leaves) + 1, 0);
  parents[0] = node::INVALID_ID;
  return parents;
}

/// Complete binary tree with levels 0 .. depth (2^(depth+1) - 1 nodes), in
/// breadth-first order: the children of v are 2v+1 and 2v+2.
inline std::vector<unsigned int> completeBinaryTree(unsigned int depth) {
  unsigned int count = (2u << depth) - 1;
  std::vector<unsigned int> parents(count, node::INVALID_ID);
  for (unsigned int i = 1; i < count; ++i) parents[i] = (i - 1) / 2;
  return parents;
}

/// A new root graph with one node per entry (node v has id v) and the
/// edges parent -> child, added in bulk in child order.
inline std::unique_ptr<Graph> buildGraph(const std::vector<unsigned int>& parents) {
  std::unique_ptr<Graph> g(newGraph());
  g->addNodes(static_cast<unsigned int>(parents.size()));
  std::vector<std::pair<node, node>> ends;
  ends.reserve(parents.size());
  for (unsigned int v = 0; v < parents.size(); ++v)
    if (parents[v] != node::INVALID_ID) ends.emplace_back(node(parents[v]), node(v));
  g->addEdges(ends);
  return g;
}

/// The root of a parent table (the first entry without parent).
inline unsigned int rootOf(const std::vector<unsigned int>& parents) {
  for (unsigned int v = 0; v < parents.size(); ++v)
    if (parents[v] == node::INVALID_ID) return v;
  return node::INVALID_ID;
}

}  // namespace vornis::bench
