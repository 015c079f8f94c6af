#pragma once
#include <vornis/Node.h>
#include <string>
#include <vector>

namespace vornis {

class Graph;
class StringProperty;

/// What the viewer needs to know about the shape of the tree it shows: each
/// node's parent and number of descendants, and the labels ("viewLabel") on
/// the way from the root. A tree is read from the graph itself (a parent is
/// the only in-neighbour), so the index costs nothing per node until the
/// first descendants() call counts them all in one breadth-first pass (4
/// bytes per node, any depth). Queries are O(1) or O(depth); the first one
/// tests the shape (O(n)). A graph that is not a tree is then indexed from
/// its first source, by id-indexed arrays; nodes it does not reach have no
/// parent and no path.
class TreeIndex {
 public:
  TreeIndex() = default;
  explicit TreeIndex(const Graph* graph);

  node root() const { return rootNode; }
  /// The parent of n; invalid for the root and for nodes not indexed.
  node parent(node n) const;
  /// Whether n was reached from the root.
  bool contains(node n) const;
  /// The number of children of n.
  unsigned children(node n) const;
  /// The number of nodes below n (n excluded). The first call on a tree
  /// counts every node's (O(n)); later calls are O(1).
  unsigned descendants(node n) const;
  /// The "viewLabel" of n ("" when there is none).
  std::string label(node n) const;
  /// The nodes from the root down to n, both included; empty when n is not indexed.
  std::vector<node> path(node n) const;
  /// The labels of path(n).
  std::vector<std::string> pathLabels(node n) const;
  /// The node reached from the root by following labels (the first is the
  /// root's own); at each level the first child in child order with the next
  /// label. Invalid with a message naming the first label not found.
  node find(const std::vector<std::string>& labels, std::string& error) const;
  /// The deepest node that is on both paths (invalid when one is not indexed).
  node commonAncestor(node a, node b) const;

 private:
  bool isTree() const;
  void index(bool withPaths) const;
  unsigned depth(node n) const;

  const Graph* graph = nullptr;
  const StringProperty* labels = nullptr;
  node rootNode;
  // A tree's parents come from the graph: nothing is kept per node but the counts.
  enum class Shape { UNKNOWN, TREE, OTHER };
  mutable Shape shape = Shape::UNKNOWN;
  // Not a tree: by id; invalid id for the root and unreached nodes.
  mutable std::vector<unsigned> parentId;
  mutable std::vector<unsigned> depthOf;  // not a tree: by id; 0 for the root, unreached: invalid
  mutable std::vector<unsigned> belowCount;  // by id; for a tree counted by the first descendants()
};

}  // namespace vornis
