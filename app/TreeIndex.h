#pragma once
#include <vornis/Node.h>
#include <string>
#include <vector>

namespace vornis {

class Graph;
class StringProperty;

/// What the viewer needs to know about the shape of the tree it shows, built
/// once per graph in one breadth-first pass (any depth works): each node's
/// parent and number of descendants, and the labels ("viewLabel") on the way
/// from the root. Arrays are indexed by node id, so every query is O(1) or
/// O(depth). A graph that is not a tree is indexed from its first source;
/// nodes it does not reach have no parent and no path.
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
  /// The number of nodes below n (n excluded).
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
  const Graph* graph = nullptr;
  const StringProperty* labels = nullptr;
  node rootNode;
  std::vector<unsigned> parentId;    // by id; invalid id for the root and unreached nodes
  std::vector<unsigned> depthOf;     // by id; 0 for the root, unreached: invalid id
  std::vector<unsigned> belowCount;  // by id
};

}  // namespace vornis
