#include <vornis/TidyTreeLayout.h>

#include <vornis/Graph.h>
#include <algorithm>
#include <cmath>
#include "algorithms/GraphAccess.h"

namespace vornis {

namespace {
constexpr uint32_t NONE = TidyTreeLayout::NO_PARENT;
}

void TidyTreeLayout::setParents(const std::vector<uint32_t>& parent) {
  nodes.clear();
  const uint32_t n = static_cast<uint32_t>(parent.size());
  auto isRoot = [&](uint32_t i) { return parent[i] >= n || parent[i] == i; };
  // Child lists by counting sort: children stay in increasing index order.
  std::vector<uint32_t> offsets(n + 1, 0), targets, roots;
  for (uint32_t i = 0; i < n; ++i)
    if (!isRoot(i)) ++offsets[parent[i] + 1];
  for (uint32_t i = 0; i < n; ++i) offsets[i + 1] += offsets[i];
  targets.resize(offsets[n]);
  std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    if (isRoot(i))
      roots.push_back(i);
    else
      targets[fill[parent[i]]++] = i;
  }
  // Every index has at most one parent here, so the walk meets each node
  // at most once and needs no visited marks.
  buildBfs(offsets, targets, roots, true);
}

void TidyTreeLayout::setChildren(const std::vector<uint32_t>& offsets,
                                 const std::vector<uint32_t>& targets,
                                 const std::vector<uint32_t>& roots) {
  nodes.clear();
  buildBfs(offsets, targets, roots, false);
}

// Child lists over dense indices from the graph's adjacency: a root graph's
// indices are its ids, with holes where nodes were deleted, so the live ones
// are numbered again in id order (node order).
void TidyTreeLayout::setGraph(const Graph* graph) {
  const GraphAccess g(graph);
  std::vector<uint32_t> local(g.size(), NONE);
  std::vector<node> byIndex;
  byIndex.reserve(g.nodeCount());
  for (uint32_t i = 0; i < g.size(); ++i)
    if (g.has(i)) {
      local[i] = static_cast<uint32_t>(byIndex.size());
      byIndex.push_back(g.toNode(i));
    }
  std::vector<uint32_t> offsets, targets, roots;
  offsets.reserve(byIndex.size() + 1);
  targets.reserve(graph->numberOfEdges());
  offsets.push_back(0);
  for (uint32_t i = 0; i < g.size(); ++i) {
    if (local[i] == NONE) continue;
    g.forOut(i, [&](unsigned int, unsigned int child) { targets.push_back(local[child]); });
    offsets.push_back(static_cast<uint32_t>(targets.size()));
    if (g.indeg(i) == 0) roots.push_back(local[i]);
  }
  buildBfs(offsets, targets, roots, false);
  nodes.swap(byIndex);
}

void TidyTreeLayout::setNodeSizes(const std::vector<float>& widths,
                                  const std::vector<float>& heights) {
  widthById = widths;
  heightById = heights;
}

// Breadth-first copy of the forest under an invisible super-root at
// position 0. A node is taken at its first discovery. Nodes that no root
// reaches (cycles) are made extra roots, in index order, and the copy is
// made again, so every index is placed exactly once and the super-root's
// children stay consecutive.
void TidyTreeLayout::buildBfs(const std::vector<uint32_t>& offsets,
                              const std::vector<uint32_t>& targets,
                              const std::vector<uint32_t>& roots, bool singleParents) {
  const uint32_t n = offsets.empty() ? 0 : static_cast<uint32_t>(offsets.size() - 1);
  const uint32_t m = static_cast<uint32_t>(targets.size());
  std::vector<char> seen(n, 0);
  std::vector<uint32_t> rootList;
  for (uint32_t r : roots)
    if (r < n && !seen[r]) {
      seen[r] = 1;
      rootList.push_back(r);
    }
  for (;;) {
    std::fill(seen.begin(), seen.end(), 0);
    order.clear();
    order.reserve(n);
    bfsParent.assign(1, NONE);
    bfsParent.reserve(n + 1);
    bfsDepth.assign(1, 0);
    bfsDepth.reserve(n + 1);
    childBegin.assign(n + 2, 0);
    auto append = [&](uint32_t id, uint32_t parentPos) {
      if (!singleParents) seen[id] = 1;
      order.push_back(id);
      bfsParent.push_back(parentPos);
      bfsDepth.push_back(bfsDepth[parentPos] + 1);
    };
    childBegin[0] = 1;
    for (uint32_t r : rootList) append(r, 0);
    // `order` is the queue: position p holds order[p - 1]. Ids come in
    // random memory order, so the child lists of a few nodes ahead are
    // fetched early.
    constexpr uint32_t AHEAD = 16;
    for (uint32_t pos = 1; pos <= order.size(); ++pos) {
      if (pos + AHEAD <= order.size()) __builtin_prefetch(&offsets[order[pos + AHEAD - 1]]);
      childBegin[pos] = static_cast<uint32_t>(order.size() + 1);
      const uint32_t id = order[pos - 1];
      const uint32_t e = std::min(offsets[id + 1], m);
      if (singleParents) {
        for (uint32_t k = offsets[id]; k < e; ++k)
          if (targets[k] < n) append(targets[k], pos);
      } else {
        for (uint32_t k = offsets[id]; k < e; ++k) {
          const uint32_t c = targets[k];
          if (c < n && !seen[c]) append(c, pos);
        }
      }
    }
    if (order.size() == n) break;
    if (singleParents)
      for (uint32_t id : order) seen[id] = 1;
    extendRoots(offsets, targets, seen, rootList);
    // A cycle's extra root is also a child of a cycle node: marks needed.
    singleParents = false;
  }
  childBegin[n + 1] = n + 1;
}

// Adds, in index order, a root for each part the roots do not reach, and
// marks what it reaches.
void TidyTreeLayout::extendRoots(const std::vector<uint32_t>& offsets,
                                 const std::vector<uint32_t>& targets, std::vector<char>& seen,
                                 std::vector<uint32_t>& rootList) {
  const uint32_t n = static_cast<uint32_t>(seen.size());
  const uint32_t m = static_cast<uint32_t>(targets.size());
  std::vector<uint32_t> queue;
  for (uint32_t i = 0; i < n; ++i) {
    if (seen[i]) continue;
    rootList.push_back(i);
    queue.assign(1, i);
    seen[i] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t id = queue[head];
      const uint32_t e = std::min(offsets[id + 1], m);
      for (uint32_t k = offsets[id]; k < e; ++k)
        if (targets[k] < n && !seen[targets[k]]) {
          seen[targets[k]] = 1;
          queue.push_back(targets[k]);
        }
    }
  }
}

uint32_t TidyTreeLayout::nextLeft(uint32_t v) const {
  return isLeaf(v) ? thread[v] : childBegin[v];
}

uint32_t TidyTreeLayout::nextRight(uint32_t v) const {
  return isLeaf(v) ? thread[v] : childBegin[v + 1] - 1;
}

double TidyTreeLayout::separation(uint32_t left, uint32_t right) const {
  const double gap = bfsParent[left] == bfsParent[right] ? gaps.siblingGap : gaps.subtreeGap;
  return 0.5 * (bfsWidth[left] + bfsWidth[right]) + gap;
}

void TidyTreeLayout::compute() {
  const uint32_t n = numberOfNodes();
  const uint32_t total = n + 1;
  bfsWidth.assign(total, 0.f);
  for (uint32_t p = 1; p < total; ++p) {
    const uint32_t id = order[p - 1];
    bfsWidth[p] = id < widthById.size() ? std::max(0.f, widthById[id]) : 1.f;
  }
  prelim.assign(total, 0.0);
  mod.assign(total, 0.0);
  shift.assign(total, 0.0);
  change.assign(total, 0.0);
  thread.assign(total, NONE);
  ancestor.resize(total);
  for (uint32_t p = 0; p < total; ++p) ancestor[p] = p;
  firstWalk();
  secondWalk();
}

// Post-order without recursion: in breadth-first order every child comes
// after its parent, so a backward scan finishes all children of a node
// before the node. Subtrees of different parents do not interact until
// their common ancestor is processed, so this order gives the same result
// as the recursive walk.
void TidyTreeLayout::firstWalk() {
  const uint32_t total = numberOfNodes() + 1;
  for (uint32_t v = total; v-- > 0;) {
    if (isLeaf(v)) continue;
    const uint32_t first = childBegin[v], last = childBegin[v + 1] - 1;
    uint32_t defaultAncestor = first;
    for (uint32_t w = first; w <= last; ++w) {
      // The end of firstWalk(w) in the recursive form: w's own preliminary x.
      const double mid =
          isLeaf(w) ? 0.0 : 0.5 * (prelim[childBegin[w]] + prelim[childBegin[w + 1] - 1]);
      if (w > first) {
        prelim[w] = prelim[w - 1] + separation(w - 1, w);
        mod[w] = prelim[w] - mid;
      } else {
        prelim[w] = mid;
      }
      apportion(w, defaultAncestor);
    }
    executeShifts(v);
  }
  // The super-root itself sits over its children.
  if (!isLeaf(0)) prelim[0] = 0.5 * (prelim[childBegin[0]] + prelim[childBegin[1] - 1]);
}

void TidyTreeLayout::apportion(uint32_t v, uint32_t& defaultAncestor) {
  const uint32_t first = childBegin[bfsParent[v]];
  if (v == first) return;
  uint32_t vip = v, vop = v, vim = v - 1, vom = first;
  double sip = mod[vip], sop = mod[vop], sim = mod[vim], som = mod[vom];
  uint32_t nrVim = nextRight(vim), nlVip = nextLeft(vip);
  while (nrVim != NONE && nlVip != NONE) {
    vim = nrVim;
    vip = nlVip;
    vom = nextLeft(vom);
    vop = nextRight(vop);
    ancestor[vop] = v;
    const double s = (prelim[vim] + sim) - (prelim[vip] + sip) + separation(vim, vip);
    if (s > 0) {
      const uint32_t a = bfsParent[ancestor[vim]] == bfsParent[v] ? ancestor[vim] : defaultAncestor;
      moveSubtree(a, v, s);
      sip += s;
      sop += s;
    }
    sim += mod[vim];
    sip += mod[vip];
    som += mod[vom];
    sop += mod[vop];
    nrVim = nextRight(vim);
    nlVip = nextLeft(vip);
  }
  if (nrVim != NONE && nextRight(vop) == NONE) {
    thread[vop] = nrVim;
    mod[vop] += sim - sop;
  }
  if (nlVip != NONE && nextLeft(vom) == NONE) {
    thread[vom] = nlVip;
    mod[vom] += sip - som;
    defaultAncestor = v;
  }
}

void TidyTreeLayout::moveSubtree(uint32_t wm, uint32_t wp, double s) {
  // Siblings are consecutive positions, so their distance is their count.
  const double subtrees = static_cast<double>(wp - wm);
  change[wp] -= s / subtrees;
  shift[wp] += s;
  change[wm] += s / subtrees;
  prelim[wp] += s;
  mod[wp] += s;
}

void TidyTreeLayout::executeShifts(uint32_t v) {
  double s = 0, c = 0;
  for (uint32_t w = childBegin[v + 1]; w-- > childBegin[v];) {
    prelim[w] += s;
    mod[w] += s;
    c += change[w];
    s += shift[w] + c;
  }
}

// Final x: preliminary x plus the modifiers of all ancestors, summed down
// the levels in one forward scan; with it the extent of the node boxes.
// Level y: the tallest node of each level decides the step to the next.
void TidyTreeLayout::secondWalk() {
  const uint32_t n = numberOfNodes();
  const uint32_t total = n + 1;
  std::vector<double> modSum(total, 0.0);
  uint32_t maxDepth = 0;
  for (uint32_t p = 1; p < total; ++p) maxDepth = std::max(maxDepth, bfsDepth[p]);
  levelHeight.assign(maxDepth + 1, 0.0);
  for (uint32_t p = 1; p < total; ++p) {
    const uint32_t id = order[p - 1];
    const double h = id < heightById.size() ? std::max(0.f, heightById[id]) : 1.0;
    levelHeight[bfsDepth[p]] = std::max(levelHeight[bfsDepth[p]], h);
  }
  placeLevels();

  placements.assign(n, Placement());
  const double origin = n ? prelim[1] + mod[0] : 0.0;
  leftEdge = n ? INFINITY : 0.0;
  rightEdge = n ? -INFINITY : 0.0;
  constexpr uint32_t AHEAD = 16;
  for (uint32_t p = 1; p < total; ++p) {
    if (p + AHEAD < total) __builtin_prefetch(&placements[order[p + AHEAD - 1]], 1);
    const uint32_t parent = bfsParent[p];
    modSum[p] = modSum[parent] + mod[parent];
    Placement& place = placements[order[p - 1]];
    place.x = prelim[p] + modSum[p] - origin;
    place.depth = bfsDepth[p] - 1;
    place.parent = parent != 0 ? order[parent - 1] : NO_PARENT;
    const double halfWidth = 0.5 * bfsWidth[p];
    leftEdge = std::min(leftEdge, place.x - halfWidth);
    rightEdge = std::max(rightEdge, place.x + halfWidth);
  }
}

void TidyTreeLayout::placeLevels() {
  const std::size_t levels = levelHeight.size();
  levelY.assign(levels, 0.0);
  for (std::size_t d = 2; d < levels; ++d)
    levelY[d] = levelY[d - 1] - (0.5 * (levelHeight[d - 1] + levelHeight[d]) + gaps.levelGap);
}

void TidyTreeLayout::setLevelGap(double levelGap) {
  gaps.levelGap = levelGap;
  placeLevels();
}

double TidyTreeLayout::height() const {
  const std::size_t last = levelY.size() - 1;
  if (last == 0) return 0.0;
  return (levelY[1] + 0.5 * levelHeight[1]) - (levelY[last] - 0.5 * levelHeight[last]);
}

double TidyTreeLayout::xOf(uint32_t i) const {
  return i < placements.size() ? placements[i].x : 0;
}

double TidyTreeLayout::yOf(uint32_t i) const {
  return i < placements.size() ? levelY[placements[i].depth + 1] : 0;
}

uint32_t TidyTreeLayout::depthOf(uint32_t i) const {
  return i < placements.size() ? placements[i].depth : 0;
}

uint32_t TidyTreeLayout::parentOf(uint32_t i) const {
  return i < placements.size() ? placements[i].parent : NO_PARENT;
}

}  // namespace vornis
