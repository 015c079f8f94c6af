#pragma once
#include <vornis/Node.h>
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class Graph;
class StringProperty;
class SubtreeTotals;

/// What the viewer needs to know about the shape of the tree it shows: each
/// node's parent and number of descendants, and the labels ("viewLabel") on
/// the way from the root. A tree is read from the graph itself (a parent is
/// the only in-neighbour), so the index costs nothing per node until the
/// first descendants() call, which the subtree totals answer (one
/// bottom-up pass, 4 bytes per node, any depth, kept up to date as the
/// graph changes). Queries are O(1) or O(depth); the first one tests the
/// shape (O(n)). A graph that is not a tree is then indexed from its first
/// source, by id-indexed arrays; nodes it does not reach have no parent and
/// no path.
class TreeIndex {
 public:
  TreeIndex();
  explicit TreeIndex(const Graph* graph);
  TreeIndex(TreeIndex&&) noexcept;
  TreeIndex& operator=(TreeIndex&&) noexcept;
  ~TreeIndex();

  /// Records that the graph is a tree, which the caller has tested (a
  /// display tree groups only trees, and is one): the first query then
  /// skips the O(n) test. O(1).
  void knownTree() {
    if (graph && rootNode.isValid()) shape = Shape::TREE;
  }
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
  /// The subtree figures of the graph (counts, and the sums of whatever is
  /// summed), shared with whoever shows them; null without a graph.
  SubtreeTotals* totals() const { return subtreeTotals.get(); }
  /// The "viewLabel" of n ("" when there is none).
  std::string label(node n) const;
  /// The nodes from the root down to n, both included; empty when n is not indexed.
  std::vector<node> path(node n) const;
  /// The labels of path(n).
  std::vector<std::string> pathLabels(node n) const;
  /// The node reached from the root by following labels (the first is the
  /// root's own); at each level the first child in child order with the next
  /// label. Where the root keeps its full path (the text "path" of an ncdu
  /// export or a path list, "/usr/share/doc" for a root labelled "doc"),
  /// the labels may start with that path's parts instead. Invalid with a
  /// message naming the first label not found.
  node find(const std::vector<std::string>& labels, std::string& error) const;
  /// The deepest node that is on both paths (invalid when one is not indexed).
  node commonAncestor(node a, node b) const;

 private:
  bool isTree() const;
  std::vector<std::string> fromRootPath(const std::vector<std::string>& path) const;
  void index() const;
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
  mutable std::vector<unsigned> belowCount;      // not a tree: by id
  std::unique_ptr<SubtreeTotals> subtreeTotals;  // a tree's counts
};

}  // namespace vornis
