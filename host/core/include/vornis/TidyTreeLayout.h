#pragma once
#include <vornis/Node.h>
#include <cstdint>
#include <vector>

namespace vornis {

class Graph;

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
/// and benchmarks through the index forms.
class TidyTreeLayout {
 public:
  /// The parent of a root: the invalid id, by convention.
  static constexpr uint32_t NO_PARENT = node::INVALID_ID;

  /// Gaps between the boxes of neighbouring nodes, and between levels.
  struct Spacing {
    double siblingGap = 0.5;  // two children of one parent
    double subtreeGap = 1.0;  // two nodes with different parents
    double levelGap = 1.5;    // between the tallest nodes of two levels
  };

  TidyTreeLayout() = default;

  /// The forest of a parent table: parent[i] is the parent of i, or
  /// NO_PARENT (or any index >= n, or i itself) for a root. Children and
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
  /// from core's compressed arrays (in place for a root graph).
  void setGraph(const Graph* graph);
  /// The node of index i after setGraph; invalid otherwise.
  node nodeAt(uint32_t i) const { return i < nodes.size() ? nodes[i] : node(); }

  /// Widths and heights per index (empty: all 1).
  void setNodeSizes(const std::vector<float>& widths, const std::vector<float>& heights);
  void setSpacing(const Spacing& spacing) { gaps = spacing; }

  /// Computes the positions. The first root is at x = 0, y = 0; y
  /// decreases by one level step per depth.
  void compute();
  /// Sets the level gap of a computed layout: the levels move, x stays.
  /// Costs time in the number of levels only.
  void setLevelGap(double levelGap);

  uint32_t numberOfNodes() const { return static_cast<uint32_t>(order.size()); }
  /// Results by index, valid after compute(); O(1). Out of range: 0 (the
  /// parent: NO_PARENT).
  double xOf(uint32_t i) const;
  double yOf(uint32_t i) const;
  /// The depth of index i (roots 0).
  uint32_t depthOf(uint32_t i) const;
  /// The parent in the spanning forest that was laid out, NO_PARENT for a root.
  uint32_t parentOf(uint32_t i) const;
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
  void buildBfs(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& targets,
                const std::vector<uint32_t>& roots, bool singleParents);
  static void extendRoots(const std::vector<uint32_t>& offsets,
                          const std::vector<uint32_t>& targets, std::vector<char>& seen,
                          std::vector<uint32_t>& rootList);
  void firstWalk();
  void apportion(uint32_t v, uint32_t& defaultAncestor);
  void executeShifts(uint32_t v);
  void moveSubtree(uint32_t wm, uint32_t wp, double shift);
  void secondWalk();
  void placeLevels();
  double separation(uint32_t left, uint32_t right) const;
  uint32_t nextLeft(uint32_t v) const;
  uint32_t nextRight(uint32_t v) const;
  bool isLeaf(uint32_t v) const { return childBegin[v] == childBegin[v + 1]; }

  Spacing gaps;
  std::vector<float> widthById, heightById;
  std::vector<node> nodes;  // by index, after setGraph

  // Breadth-first arrays; position 0 is the invisible super-root.
  std::vector<uint32_t> order;       // bfs position - 1 -> index
  std::vector<uint32_t> bfsParent;   // bfs position -> bfs position of the parent
  std::vector<uint32_t> childBegin;  // children of v: childBegin[v] .. childBegin[v+1]-1
  std::vector<uint32_t> bfsDepth;    // 0 for the super-root
  std::vector<float> bfsWidth;

  // Walker / Buchheim state, by bfs position.
  std::vector<double> prelim, mod, shift, change;
  std::vector<uint32_t> thread, ancestor;

  // Results by index, together so that writing them costs one cache miss;
  // y is per level (levelY by depth + 1; entry 0 is the super-root's).
  struct Placement {
    double x = 0;
    uint32_t depth = 0, parent = NO_PARENT;
  };
  std::vector<Placement> placements;
  std::vector<double> levelHeight{0.0}, levelY{0.0};
  double leftEdge = 0, rightEdge = 0;
};

}  // namespace vornis
