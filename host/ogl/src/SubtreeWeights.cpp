#include "SubtreeWeights.h"

#include "LevelIndex.h"

namespace vornis {

namespace {

constexpr int PREFETCH_AHEAD = 8;

// Adds each child's weight to its parent's, along parent edges ordered from
// the leaves up. Consecutive edges of one parent (a fan) add up in a local
// sum, in the same order, so the result is the same.
template <typename EdgeIterator>
void weighInOrder(LevelIndex& index, const std::vector<bool>& parentEdge, EdgeIterator first,
                  EdgeIterator last) {
  std::vector<float>& weight = index.nodes.weight;
  unsigned int parent = node::INVALID_ID;
  float sum = 0.f;
  // The places come in band order, their ends and weights at random: the
  // ends of a few places ahead, and their weights a few places later, are
  // fetched early.
  const std::vector<unsigned int>& ends = index.edges.ends;
  EdgeIterator endsAhead = first, weightsAhead = first;
  for (int k = 0; k < 2 * PREFETCH_AHEAD && endsAhead != last; ++k) {
    __builtin_prefetch(&ends[2 * std::size_t(*endsAhead)]);
    ++endsAhead;
  }
  for (int k = 0; k < PREFETCH_AHEAD && weightsAhead != last; ++k) ++weightsAhead;
  for (; first != last; ++first) {
    if (endsAhead != last) {
      __builtin_prefetch(&ends[2 * std::size_t(*endsAhead)]);
      ++endsAhead;
    }
    if (weightsAhead != last) {
      __builtin_prefetch(&weight[index.edges.to(*weightsAhead)]);
      __builtin_prefetch(&weight[index.edges.from(*weightsAhead)]);
      ++weightsAhead;
    }
    const unsigned int i = *first;
    if (!parentEdge[i]) continue;
    const unsigned int from = index.edges.from(i), to = index.edges.to(i);
    if (from != parent) {
      if (parent != node::INVALID_ID) weight[parent] = sum;
      parent = from;
      sum = weight[from];
    }
    sum += weight[to];
  }
  if (parent != node::INVALID_ID) weight[parent] = sum;
}

void weighFromLeaves(LevelIndex& index, const std::vector<bool>& parentEdge) {
  const std::size_t n = index.nodes.count;
  std::vector<float>& weight = index.nodes.weight;
  std::vector<unsigned int> parent(n, node::INVALID_ID), pending(n, 0u);
  for (std::size_t i = 0; i < parentEdge.size(); ++i) {
    if (!parentEdge[i]) continue;
    const unsigned int from = index.edges.from(unsigned(i)), to = index.edges.to(unsigned(i));
    parent[to] = from;
    ++pending[from];
  }
  std::vector<unsigned int> ready;
  for (unsigned int i = 0; i < n; ++i)
    if (pending[i] == 0) ready.push_back(i);
  while (!ready.empty()) {
    const unsigned int i = ready.back();
    ready.pop_back();
    const unsigned int p = parent[i];
    if (p == node::INVALID_ID) continue;
    weight[p] += weight[i];
    if (--pending[p] == 0) ready.push_back(p);
  }
}

}  // namespace

SubtreeWeights::Parents SubtreeWeights::findParents(LevelIndex& index) {
  // The first in-edge of a node is its parent's.
  NodeArrays& nodes = index.nodes;
  const std::size_t n = nodes.count, edges = index.edges.count;
  nodes.weight.assign(n, 1.f);
  nodes.isParent.assign(n, false);
  Parents parents;
  parents.edge.assign(edges, false);
  std::vector<bool> hasParent(n, false);
  for (std::size_t i = 0; i < edges; ++i) {
    const unsigned int from = index.edges.from(unsigned(i)), to = index.edges.to(unsigned(i));
    if (from == to || hasParent[to]) continue;
    hasParent[to] = true;
    parents.edge[i] = true;
    nodes.isParent[from] = true;
    const float parentY = nodes.centre[from].y, childY = nodes.centre[to].y;
    parents.childrenBelow = parents.childrenBelow && childY < parentY;
    parents.childrenAbove = parents.childrenAbove && childY > parentY;
  }
  return parents;
}

void SubtreeWeights::weigh(LevelIndex& index, const Parents& parents) {
  // Subtree sizes along the parent edges. Where every parent is above its
  // children (or every one below), the bands, ordered by the lower row,
  // already go from the leaves up; they hold the straight edges only.
  bool alongBands = true;
  for (unsigned int i : index.edges.loose)
    if (parents.edge[i]) alongBands = false;
  const std::vector<unsigned int>& order = index.bandOrder;
  if (alongBands && parents.childrenBelow)
    weighInOrder(index, parents.edge, order.begin(), order.end());
  else if (alongBands && parents.childrenAbove)
    weighInOrder(index, parents.edge, order.rbegin(), order.rend());
  else
    weighFromLeaves(index, parents.edge);
}

}  // namespace vornis
