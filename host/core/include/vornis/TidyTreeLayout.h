#pragma once
#include <vornis/Node.h>
#include <cstdint>
#include <vector>

namespace vornis {

class Graph;
class PluginProgress;
class TreeShape;

/// A tidy drawing of a rooted forest in linear time: Walker's algorithm in
/// the form of Buchheim, Juenger and Leipert ("Improving Walker's algorithm
/// to run in linear time", 2002). Parents are centred over their children,
/// siblings keep their order, nodes of one level never overlap, and
/// identical subtrees are drawn identically. Roots are placed side by side
/// as if they were children of one invisible node.
///
/// Elements are dense indices 0..n-1. The forest is first copied into
/// arrays in breadth-first order (children of a node are then consecutive),
/// so every pass is a sequential scan; nothing recurses.
///
/// Input that is not a forest (a node reached twice, a cycle) is laid out
/// along a breadth-first spanning forest: every index gets a position.
///
/// It needs no window: the hierarchy view uses it through setGraph, tests
/// and benchmarks through the index forms. Its breadth-first arrays are the
/// tree's levels: TreeShape reads them instead of sweeping the graph again.
///
/// Long runs can be watched and stopped: with a progress (setProgress),
/// setGraph and compute ask it every 65,536 nodes or so and stop, leaving
/// nothing laid out and returning false, when it answers other than
/// CONTINUE. An instance is used by one thread at a time.
class TidyTreeLayout {
 public:
  /// Gaps between the boxes of neighbouring nodes, and between levels.
  struct Spacing {
    double siblingGap = 0.5;  // two children of one parent
    double subtreeGap = 1.0;  // two nodes with different parents
    double levelGap = 1.5;    // between the tallest nodes of two levels
  };

  TidyTreeLayout() = default;

  /// The forest of a parent table: parent[i] is the parent of i, or
  /// node::INVALID_ID (or any index >= n, or i itself) for a root. Children and
  /// roots keep increasing index order.
  void setParents(const std::vector<uint32_t>& parent);
  /// The forest of child lists: the children of i are
  /// targets[offsets[i]] .. targets[offsets[i+1] - 1] (offsets has n + 1
  /// entries), roots are given in order. Indices out of range are ignored;
  /// nodes not reached from a root become roots of their own, in index order.
  void setChildren(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& targets,
                   const std::vector<uint32_t>& roots);
  /// The forest of a graph's out-edges: index i is the graph's i-th node
  /// in node order (nodeAt), the roots are its nodes without in-edges, in
  /// node order, and the rest is as for setChildren. The adjacency is read
  /// from core's compressed arrays (in place for a root graph). False when
  /// the progress stopped it (nothing is set then).
  bool setGraph(const Graph* graph);
  /// The node of index i after setGraph; invalid otherwise.
  node nodeAt(uint32_t i) const;

  /// Widths and heights per index; an index beyond a vector gets the
  /// default size (setDefaultNodeSize, 1 x 1 unless set). Taken by value:
  /// a caller that moves its vectors in makes no copy.
  void setNodeSizes(std::vector<float> widths, std::vector<float> heights);
  void setDefaultNodeSize(float width, float height);
  void setSpacing(const Spacing& spacing) { gaps = spacing; }
  /// With true, the gaps beside two nodes narrower than the default width
  /// shrink with the wider of them (nodes drawn smaller, such as a display
  /// tree's nested groups, keep their neighbours as close in proportion).
  /// Off by default.
  void setGapsFollowWidths(bool follow) { gapsFollowWidths = follow; }
  /// Indices placed over their last child instead of the middle of their
  /// children, so that their children spread to the left (where a row of
  /// leaves leaves room below itself). A chain of such nodes, each the last
  /// child of the one before, stacks straight down. Out-of-range indices are
  /// ignored; an empty list (the default) places every parent centred.
  void setOverLastChild(std::vector<uint32_t> indices) { overLastChild = std::move(indices); }
  /// Asked now and then by setGraph and compute (null: never); not owned.
  void setProgress(PluginProgress* watcher) { progress = watcher; }

  /// Whether the forest given was one tree: a single root from which every
  /// index is reached exactly once (no index with two parents, no cycle).
  /// O(1), known once the forest is set.
  bool isTree() const { return wholeTree; }

  /// Computes the positions. The first root is at x = 0, y = 0; y
  /// decreases by one level step per depth. The working arrays of the
  /// algorithm are freed before it returns: what stays is about 20 bytes
  /// per node (the breadth-first order, parents, child ranges and x).
  /// False when the progress stopped it (nothing is computed then).
  bool compute();
  /// Sets the level gap of a computed layout: the levels move, x stays.
  /// Costs time in the number of levels only.
  void setLevelGap(double levelGap);
  /// Depths whose level sits closer to the one above it: gap instead of the
  /// level gap between them (a stack of rows that matters less, such as the
  /// nested groups of a display tree). Kept by later setLevelGap calls; an
  /// empty list (the default) spaces every level alike. Costs time in the
  /// number of levels.
  void setCompactLevels(std::vector<uint32_t> depths, double gap);

  uint32_t numberOfNodes() const { return static_cast<uint32_t>(order.size()); }
  /// Results by index, valid after compute(). Out of range: 0 (the
  /// parent: node::INVALID_ID). The first of these calls builds a map from index
  /// to breadth-first position (4 bytes per node); then x, y and the
  /// parent cost O(1), the depth O(log levels).
  double xOf(uint32_t i) const;
  double yOf(uint32_t i) const;
  /// The depth of index i (roots 0).
  uint32_t depthOf(uint32_t i) const;
  /// The parent in the spanning forest that was laid out, node::INVALID_ID for a root.
  uint32_t parentOf(uint32_t i) const;
  /// Calls f(index, x, y) for every index, in breadth-first order (level
  /// by level, each level from left to right), after compute(): the way to
  /// read every result without the map from index to position.
  template <typename F>
  void forEachPlacement(F&& f) const;
  /// Indices in breadth-first order.
  const std::vector<uint32_t>& bfsOrder() const { return order; }
  /// 1 + the largest depth; 0 without nodes.
  uint32_t numberOfLevels() const { return static_cast<uint32_t>(levelY.size()) - 1; }
  /// The left edge of the leftmost node box and the right edge of the
  /// rightmost one (x -/+ half its width); 0 without nodes.
  double left() const { return leftEdge; }
  double right() const { return rightEdge; }
  /// The distance from the top of the first level to the bottom of the last.
  double height() const;

 private:
  friend class TreeShape;             // reads the breadth-first arrays
  friend class WeightedIcicleLayout;  // places its bars along them

  /// False (and the progress told) when the progress says stop; asks it
  /// only every STEPS_PER_QUESTION steps. step counts up to 4 n in all.
  bool keepGoing(uint64_t step) const;
  bool buildBfs(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& targets,
                const std::vector<uint32_t>& roots, bool singleParents);
  static void extendRoots(const std::vector<uint32_t>& offsets,
                          const std::vector<uint32_t>& targets, std::vector<char>& seen,
                          std::vector<uint32_t>& rootList);
  void resetForest();
  void clearResults();
  bool firstWalk(const std::vector<char>& overLast);
  void apportion(uint32_t v, uint32_t first, uint32_t& defaultAncestor);
  void executeShifts(uint32_t v);
  void moveSubtree(uint32_t wm, uint32_t wp, uint32_t first, double shift);
  bool secondWalk();
  void placeLevels();
  float widthAt(uint32_t position) const;
  double separation(uint32_t left, uint32_t right) const;
  uint32_t nextLeft(uint32_t v) const;
  uint32_t nextRight(uint32_t v) const;
  bool isLeaf(uint32_t v) const { return childBegin[v] == childBegin[v + 1]; }
  /// The breadth-first position of index i; 0 when out of range or not computed.
  uint32_t positionOf(uint32_t i) const;
  uint32_t levelOfPosition(uint32_t position) const;

  Spacing gaps;
  std::vector<uint32_t> overLastChild;
  std::vector<char> compactAbove;  // by depth: the level keeps compactGap to the one above
  double compactGap = 0.0;
  bool gapsFollowWidths = false;
  std::vector<float> widthById, heightById;
  float defaultWidth = 1.f, defaultHeight = 1.f;
  // By index after setGraph; empty while index i is node i (a root graph
  // without deleted nodes), which is the common case and costs nothing.
  std::vector<node> nodes;
  uint32_t graphNodes = 0;  // the number of indices nodeAt answers for

  // Breadth-first arrays; position 0 is the invisible super-root. Every
  // level is a run of consecutive positions, so depths are kept per level.
  std::vector<uint32_t> order;       // bfs position - 1 -> index
  std::vector<uint32_t> bfsParent;   // bfs position -> bfs position of the parent
  std::vector<uint32_t> childBegin;  // children of v: childBegin[v] .. childBegin[v+1]-1
  std::vector<uint32_t> levelBegin;  // first position of each depth, then the end
  std::vector<float> bfsWidth;       // by position while computing; empty: default widths

  // Walker / Buchheim state by bfs position, freed by compute(). prelim
  // holds the final x afterwards. Shifts and changes only ever concern the
  // children of the node being finished, so they live in a scratch array
  // indexed by the child's rank among its siblings.
  std::vector<double> prelim, mod;
  std::vector<uint32_t> thread, ancestor;
  std::vector<double> shift, change;
  bool computed = false;
  bool wholeTree = false;
  PluginProgress* progress = nullptr;
  uint64_t stepNodes = 0;  // the node count the progress's steps are counted for

  mutable std::vector<uint32_t> positionByIndex;      // built by the first query by index
  std::vector<double> levelHeight{0.0}, levelY{0.0};  // by depth + 1; entry 0: the super-root
  double leftEdge = 0, rightEdge = 0;
};

template <typename F>
void TidyTreeLayout::forEachPlacement(F&& f) const {
  if (!computed) return;
  for (std::size_t d = 1; d + 1 < levelBegin.size(); ++d) {
    const double y = levelY[d];
    for (uint32_t p = levelBegin[d]; p < levelBegin[d + 1]; ++p) f(order[p - 1], prelim[p], y);
  }
}

}  // namespace vornis
