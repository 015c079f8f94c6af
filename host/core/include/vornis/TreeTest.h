#pragma once

namespace vornis {

class Graph;

/// Tests on the shape of a graph.
class TreeTest {
 public:
  /// True for a directed rooted tree: exactly one node without in-edges,
  /// every other node with exactly one in-edge, every node reachable from
  /// the root. False for null and for an empty graph. Linear time, no recursion.
  static bool isTree(const Graph* graph);
};

}  // namespace vornis
