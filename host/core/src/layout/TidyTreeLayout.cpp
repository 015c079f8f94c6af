#include <vornis/TidyTreeLayout.h>

#include <vornis/Graph.h>
#include <vornis/PluginProgress.h>
#include <algorithm>
#include <cmath>
#include "algorithms/GraphAccess.h"

namespace vornis {

namespace {
// The progress is asked once per this many steps (a power of two): often
// enough to stop within milliseconds, rarely enough to cost nothing.
constexpr uint64_t STEPS_PER_QUESTION = 1u << 16;
// Steps per node: reading the graph, the breadth-first copy, the two walks.
constexpr uint64_t PASSES = 4;
}  // namespace

bool TidyTreeLayout::keepGoing(uint64_t step) const {
  if (!progress || (step & (STEPS_PER_QUESTION - 1)) != 0) return true;
  const uint64_t total = PASSES * std::max<uint64_t>(stepNodes, 1);
  return progress->progress(static_cast<unsigned long>(std::min(step, total)),
                            static_cast<unsigned long>(total)) == ProgressState::CONTINUE;
}

void TidyTreeLayout::setParents(const std::vector<uint32_t>& parent) {
  nodes.clear();
  graphNodes = 0;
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
  graphNodes = 0;
  buildBfs(offsets, targets, roots, false);
}

// Child lists over dense indices from the graph's adjacency: a root graph's
// indices are its ids, with holes where nodes were deleted, so the live ones
// are numbered again in id order (node order). Without holes the index is
// the id, and neither the renumbering nor the node table is needed.
bool TidyTreeLayout::setGraph(const Graph* graph) {
  resetForest();
  const GraphAccess g(graph);
  stepNodes = g.nodeCount();
  bool byId = g.size() == g.nodeCount();
  for (uint32_t i = 0; i < g.size() && byId; ++i) byId = g.has(i) && g.toNode(i).id == i;
  std::vector<uint32_t> local;
  std::vector<node> byIndex;
  if (!byId) {
    local.assign(g.size(), node::INVALID_ID);
    byIndex.reserve(g.nodeCount());
    for (uint32_t i = 0; i < g.size(); ++i)
      if (g.has(i)) {
        local[i] = static_cast<uint32_t>(byIndex.size());
        byIndex.push_back(g.toNode(i));
      }
  }
  auto indexOf = [&](uint32_t i) { return byId ? i : local[i]; };
  std::vector<uint32_t> offsets, targets, roots;
  offsets.reserve(g.nodeCount() + 1);
  targets.reserve(graph->numberOfEdges());
  offsets.push_back(0);
  // A graph in which no node has two in-edges meets each node once in the
  // walk, which then needs no marks (as a parent table).
  bool singleParents = true;
  for (uint32_t i = 0; i < g.size(); ++i) {
    if (!keepGoing(i)) {
      resetForest();
      return false;
    }
    if (!g.has(i)) continue;
    g.forOut(i, [&](unsigned int, unsigned int child) { targets.push_back(indexOf(child)); });
    offsets.push_back(static_cast<uint32_t>(targets.size()));
    const unsigned int in = g.indeg(i);
    if (in == 0) roots.push_back(indexOf(i));
    singleParents = singleParents && in <= 1;
  }
  std::vector<uint32_t>().swap(local);
  if (!buildBfs(offsets, targets, roots, singleParents)) return false;
  nodes.swap(byIndex);
  graphNodes = g.nodeCount();
  return true;
}

node TidyTreeLayout::nodeAt(uint32_t i) const {
  if (i >= graphNodes) return node();
  return nodes.empty() ? node(i) : nodes[i];
}

void TidyTreeLayout::setNodeSizes(std::vector<float> widths, std::vector<float> heights) {
  widthById = std::move(widths);
  heightById = std::move(heights);
}

void TidyTreeLayout::setDefaultNodeSize(float width, float height) {
  defaultWidth = width;
  defaultHeight = height;
}

// The empty forest, as buildBfs leaves it for no nodes.
void TidyTreeLayout::resetForest() {
  clearResults();
  nodes.clear();
  graphNodes = 0;
  wholeTree = false;
  order.clear();
  bfsParent.assign(1, node::INVALID_ID);
  childBegin.assign(2, 1);
  levelBegin.assign({0, 1});
}

void TidyTreeLayout::clearResults() {
  computed = false;
  std::vector<double>().swap(prelim);
  std::vector<uint32_t>().swap(positionByIndex);
  levelHeight.assign(1, 0.0);
  levelY.assign(1, 0.0);
  leftEdge = rightEdge = 0;
}

// Breadth-first copy of the forest under an invisible super-root at
// position 0. A node is taken at its first discovery. Nodes that no root
// reaches (cycles) are made extra roots, in index order, and the copy is
// made again, so every index is placed exactly once and the super-root's
// children stay consecutive. The input is one tree when there is one root,
// no child is met a second time and no extra root is needed.
bool TidyTreeLayout::buildBfs(const std::vector<uint32_t>& offsets,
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
  clearResults();
  wholeTree = rootList.size() == 1;
  stepNodes = n;
  for (;;) {
    std::fill(seen.begin(), seen.end(), 0);
    order.clear();
    order.reserve(n);
    bfsParent.assign(1, node::INVALID_ID);
    bfsParent.reserve(n + 1);
    childBegin.assign(n + 2, 0);
    levelBegin.assign(1, 0);
    auto append = [&](uint32_t id, uint32_t parentPos) {
      if (!singleParents) seen[id] = 1;
      order.push_back(id);
      bfsParent.push_back(parentPos);
    };
    childBegin[0] = 1;
    for (uint32_t r : rootList) append(r, 0);
    if (!order.empty()) levelBegin.push_back(1);
    // `order` is the queue: position p holds order[p - 1]. Ids come in
    // random memory order, so the child lists of a few nodes ahead are
    // fetched early.
    constexpr uint32_t AHEAD = 16;
    for (uint32_t pos = 1; pos <= order.size(); ++pos) {
      if (pos + AHEAD <= order.size()) __builtin_prefetch(&offsets[order[pos + AHEAD - 1]]);
      // The first node of a level starts the next one with its first child.
      if (pos == levelBegin.back() && order.size() + 1 > pos)
        levelBegin.push_back(static_cast<uint32_t>(order.size() + 1));
      childBegin[pos] = static_cast<uint32_t>(order.size() + 1);
      const uint32_t id = order[pos - 1];
      const uint32_t e = std::min(offsets[id + 1], m);
      if (singleParents) {
        for (uint32_t k = offsets[id]; k < e; ++k)
          if (targets[k] < n) append(targets[k], pos);
      } else {
        for (uint32_t k = offsets[id]; k < e; ++k) {
          const uint32_t c = targets[k];
          if (c >= n) continue;
          if (!seen[c])
            append(c, pos);
          else
            wholeTree = false;  // a second parent, or an edge back up
        }
      }
      if (!keepGoing(uint64_t(n) + pos)) {
        resetForest();
        return false;
      }
    }
    if (order.size() == n) break;
    wholeTree = false;
    if (singleParents)
      for (uint32_t id : order) seen[id] = 1;
    extendRoots(offsets, targets, seen, rootList);
    // A cycle's extra root is also a child of a cycle node: marks needed.
    singleParents = false;
  }
  childBegin[n + 1] = n + 1;
  if (levelBegin.back() != n + 1) levelBegin.push_back(n + 1);
  return true;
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

float TidyTreeLayout::widthAt(uint32_t position) const {
  return bfsWidth.empty() ? std::max(0.f, defaultWidth) : bfsWidth[position];
}

double TidyTreeLayout::separation(uint32_t left, uint32_t right) const {
  double gap = bfsParent[left] == bfsParent[right] ? gaps.siblingGap : gaps.subtreeGap;
  const float wl = widthAt(left), wr = widthAt(right);
  if (gapsFollowWidths && defaultWidth > 0.f)
    gap *= std::min(1.0, double(std::max(wl, wr)) / double(defaultWidth));
  return 0.5 * (wl + wr) + gap;
}

bool TidyTreeLayout::compute() {
  const uint32_t n = numberOfNodes();
  const uint32_t total = n + 1;
  clearResults();
  // Widths by position only when some index has its own.
  bfsWidth.clear();
  if (!widthById.empty()) {
    bfsWidth.assign(total, 0.f);
    for (uint32_t p = 1; p < total; ++p) {
      const uint32_t id = order[p - 1];
      bfsWidth[p] = std::max(0.f, id < widthById.size() ? widthById[id] : defaultWidth);
    }
  }
  // Parents placed over their last child, by position.
  std::vector<char> overLast;
  if (!overLastChild.empty()) {
    std::vector<char> byIndex(n, 0);
    for (uint32_t i : overLastChild)
      if (i < n) byIndex[i] = 1;
    overLast.assign(total, 0);
    for (uint32_t p = 1; p < total; ++p) overLast[p] = byIndex[order[p - 1]];
  }
  prelim.assign(total, 0.0);
  mod.assign(total, 0.0);
  thread.assign(total, node::INVALID_ID);
  ancestor.resize(total);
  for (uint32_t p = 0; p < total; ++p) ancestor[p] = p;
  const bool done = firstWalk(overLast) && secondWalk();
  std::vector<double>().swap(mod);
  std::vector<uint32_t>().swap(thread);
  std::vector<uint32_t>().swap(ancestor);
  std::vector<double>().swap(shift);
  std::vector<double>().swap(change);
  std::vector<float>().swap(bfsWidth);
  if (!done) {
    clearResults();
    return false;
  }
  computed = true;
  return true;
}

// Post-order without recursion: in breadth-first order every child comes
// after its parent, so a backward scan finishes all children of a node
// before the node. Subtrees of different parents do not interact until
// their common ancestor is processed, so this order gives the same result
// as the recursive walk.
bool TidyTreeLayout::firstWalk(const std::vector<char>& overLast) {
  const uint32_t total = numberOfNodes() + 1;
  for (uint32_t v = total; v-- > 0;) {
    if (!keepGoing(2 * uint64_t(numberOfNodes()) + (total - v))) return false;
    if (isLeaf(v)) continue;
    const uint32_t first = childBegin[v], last = childBegin[v + 1] - 1;
    const uint32_t count = last - first + 1;
    if (shift.size() < count) {
      shift.resize(count);
      change.resize(count);
    }
    std::fill(shift.begin(), shift.begin() + count, 0.0);
    std::fill(change.begin(), change.begin() + count, 0.0);
    uint32_t defaultAncestor = first;
    for (uint32_t w = first; w <= last; ++w) {
      // The end of firstWalk(w) in the recursive form: w's own preliminary
      // x, over the middle of its children (or over the last one).
      const double mid = isLeaf(w) ? 0.0
                         : !overLast.empty() && overLast[w]
                             ? prelim[childBegin[w + 1] - 1]
                             : 0.5 * (prelim[childBegin[w]] + prelim[childBegin[w + 1] - 1]);
      if (w > first) {
        prelim[w] = prelim[w - 1] + separation(w - 1, w);
        mod[w] = prelim[w] - mid;
      } else {
        prelim[w] = mid;
      }
      apportion(w, first, defaultAncestor);
    }
    executeShifts(v);
  }
  // The super-root itself sits over its children.
  if (!isLeaf(0)) prelim[0] = 0.5 * (prelim[childBegin[0]] + prelim[childBegin[1] - 1]);
  return true;
}

void TidyTreeLayout::apportion(uint32_t v, uint32_t first, uint32_t& defaultAncestor) {
  if (v == first) return;
  uint32_t vip = v, vop = v, vim = v - 1, vom = first;
  double sip = mod[vip], sop = mod[vop], sim = mod[vim], som = mod[vom];
  uint32_t nrVim = nextRight(vim), nlVip = nextLeft(vip);
  while (nrVim != node::INVALID_ID && nlVip != node::INVALID_ID) {
    vim = nrVim;
    vip = nlVip;
    vom = nextLeft(vom);
    vop = nextRight(vop);
    ancestor[vop] = v;
    const double s = (prelim[vim] + sim) - (prelim[vip] + sip) + separation(vim, vip);
    if (s > 0) {
      const uint32_t a = bfsParent[ancestor[vim]] == bfsParent[v] ? ancestor[vim] : defaultAncestor;
      moveSubtree(a, v, first, s);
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
  if (nrVim != node::INVALID_ID && nextRight(vop) == node::INVALID_ID) {
    thread[vop] = nrVim;
    mod[vop] += sim - sop;
  }
  if (nlVip != node::INVALID_ID && nextLeft(vom) == node::INVALID_ID) {
    thread[vom] = nlVip;
    mod[vom] += sip - som;
    defaultAncestor = v;
  }
}

// wm and wp are children of one node whose first child is first.
void TidyTreeLayout::moveSubtree(uint32_t wm, uint32_t wp, uint32_t first, double s) {
  // Siblings are consecutive positions, so their distance is their count.
  const double subtrees = static_cast<double>(wp - wm);
  change[wp - first] -= s / subtrees;
  shift[wp - first] += s;
  change[wm - first] += s / subtrees;
  prelim[wp] += s;
  mod[wp] += s;
}

void TidyTreeLayout::executeShifts(uint32_t v) {
  double s = 0, c = 0;
  const uint32_t first = childBegin[v];
  for (uint32_t w = childBegin[v + 1]; w-- > first;) {
    prelim[w] += s;
    mod[w] += s;
    c += change[w - first];
    s += shift[w - first] + c;
  }
}

// Final x: preliminary x plus the modifiers of all ancestors, summed down
// the levels in one forward scan (mod becomes that sum in place, as every
// parent comes before its children); x replaces prelim, and with it comes
// the extent of the node boxes. Level y: the tallest node of each level
// decides the step to the next.
bool TidyTreeLayout::secondWalk() {
  const uint32_t n = numberOfNodes();
  const uint32_t total = n + 1;
  const std::size_t levels = levelBegin.size() - 1;  // the super-root's included
  levelHeight.assign(levels, 0.0);
  for (std::size_t d = 1; d < levels; ++d)
    for (uint32_t p = levelBegin[d]; p < levelBegin[d + 1]; ++p) {
      const uint32_t id = order[p - 1];
      const double h = std::max(0.f, id < heightById.size() ? heightById[id] : defaultHeight);
      levelHeight[d] = std::max(levelHeight[d], h);
    }
  placeLevels();

  const double origin = n ? prelim[1] + mod[0] : 0.0;
  leftEdge = n ? INFINITY : 0.0;
  rightEdge = n ? -INFINITY : 0.0;
  for (uint32_t p = 1; p < total; ++p) {
    if (!keepGoing(3 * uint64_t(n) + p)) return false;
    const uint32_t parent = bfsParent[p];
    const double x = prelim[p] + mod[parent] - origin;
    mod[p] += mod[parent];
    prelim[p] = x;
    const double halfWidth = 0.5 * widthAt(p);
    leftEdge = std::min(leftEdge, x - halfWidth);
    rightEdge = std::max(rightEdge, x + halfWidth);
  }
  return true;
}

void TidyTreeLayout::placeLevels() {
  const std::size_t levels = levelHeight.size();
  levelY.assign(levels, 0.0);
  // levelY[d] is depth d - 1's (entry 0: the super-root).
  for (std::size_t d = 2; d < levels; ++d) {
    const bool compact = d - 1 < compactAbove.size() && compactAbove[d - 1];
    const double gap = compact ? compactGap : gaps.levelGap;
    levelY[d] = levelY[d - 1] - (0.5 * (levelHeight[d - 1] + levelHeight[d]) + gap);
  }
}

void TidyTreeLayout::setCompactLevels(std::vector<uint32_t> depths, double gap) {
  compactAbove.clear();
  compactGap = std::max(0.0, gap);
  for (uint32_t d : depths) {
    if (d == 0) continue;  // the first level has none above it
    if (compactAbove.size() <= d) compactAbove.resize(std::size_t(d) + 1, 0);
    compactAbove[d] = 1;
  }
  if (computed) placeLevels();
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

uint32_t TidyTreeLayout::positionOf(uint32_t i) const {
  if (!computed || i >= order.size()) return 0;
  if (positionByIndex.empty()) {
    positionByIndex.resize(order.size());
    for (uint32_t p = 1; p <= order.size(); ++p) positionByIndex[order[p - 1]] = p;
  }
  return positionByIndex[i];
}

uint32_t TidyTreeLayout::levelOfPosition(uint32_t position) const {
  // The last level that begins at or before position.
  const auto after = std::upper_bound(levelBegin.begin(), levelBegin.end(), position);
  return static_cast<uint32_t>(after - levelBegin.begin()) - 1;
}

double TidyTreeLayout::xOf(uint32_t i) const {
  const uint32_t p = positionOf(i);
  return p ? prelim[p] : 0;
}

double TidyTreeLayout::yOf(uint32_t i) const {
  const uint32_t p = positionOf(i);
  return p ? levelY[levelOfPosition(p)] : 0;
}

uint32_t TidyTreeLayout::depthOf(uint32_t i) const {
  const uint32_t p = positionOf(i);
  return p ? levelOfPosition(p) - 1 : 0;
}

uint32_t TidyTreeLayout::parentOf(uint32_t i) const {
  const uint32_t p = positionOf(i);
  return p && bfsParent[p] != 0 ? order[bfsParent[p] - 1] : node::INVALID_ID;
}

}  // namespace vornis
