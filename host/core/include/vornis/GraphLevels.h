#pragma once

namespace vornis {

class Graph;

/// Levels of the nodes of a graph, counted from its roots breadth-first
/// (the routine behind "Depth", "Dag Level" and the tree test).
class GraphLevels {
 public:
  /// The number of levels of the graph drawn as a tree: 1 + the largest
  /// distance of a node from the nearest node without in-edges; a part that
  /// no such node reaches (a cycle) counts from its first node in node
  /// order. 0 for null and for an empty graph. Linear time, no recursion.
  static unsigned int numberOfLevels(const Graph* graph);
};

}  // namespace vornis
