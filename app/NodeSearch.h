#pragma once
#include <vornis/Node.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornis {

class Graph;

/// Finds nodes by a part of their label: a substring match without case
/// over "viewLabel". The labels are folded once, when the search is built,
/// into one buffer (each followed by a '\0') laid out in tree order (depth
/// first from the root, children in the graph's order), so that a query is
/// one pass of a fast substring search over that buffer (glibc memmem) and
/// its matches come out in tree order, as positions in that order.
///
/// Beside the labels the index keeps, per position, the node, its depth and
/// the end of its subtree (16 bytes a node with the position of each id):
/// the matches below a node are then a range of the sorted matches, found
/// by binary search, so that counting them for the few nodes on screen costs
/// O(log m) each instead of a walk over every match's ancestors.
class NodeSearch {
 public:
  struct Result {
    unsigned count = 0;       ///< every node that matches
    std::vector<node> first;  ///< the first matches in index order, at most `limit`
  };

  NodeSearch() = default;
  /// Indexes the labels of graph's nodes in tree order from its root; a
  /// graph that is not a tree is walked from its first source, each node
  /// once, then the nodes not reached. Nodes marked by the boolean property
  /// "viewGroup" (groups of crowded nodes, labelled "K others") are in the
  /// order but never match, and count as no level: a group and the nodes
  /// it holds have the depth its owner's children have, so that depths
  /// (and the ranking by them) are those of the user's tree.
  ///
  /// order, when given, is the user's tree behind graph (the same ids for
  /// the same nodes, as a display tree keeps them): matches of one kind and
  /// depth are then ranked in its tree order rather than graph's, where
  /// groups put the kept children before the others. One more walk, 4
  /// bytes a node.
  explicit NodeSearch(const Graph* graph, const Graph* order = nullptr);
  /// The same over labels given directly (node i has labels[i], at
  /// position i, all at depth 0); for tests and benchmarks.
  explicit NodeSearch(const std::vector<std::string>& labels);

  /// The nodes whose label contains text, ignoring case. An empty text matches nothing.
  Result find(const std::string& text, unsigned limit = 10) const;
  /// Every match of text, as positions in tree order (ascending).
  std::vector<unsigned> findAll(const std::string& text) const;
  /// The best `limit` of matches (positions from findAll of text): a label
  /// equal to text first, then one starting with it, then one containing
  /// it; within each, shallower before deeper, then tree order (the user's
  /// tree's when the search was given it). O(m) for m
  /// matches plus O(limit log limit).
  std::vector<unsigned> ranked(const std::vector<unsigned>& matches, const std::string& text,
                               unsigned limit) const;

  /// matches (positions) in the user's tree order, where the search was
  /// given that tree; else as they are (the index's order). O(m log m).
  std::vector<unsigned> inUserOrder(std::vector<unsigned> matches) const;

  std::size_t size() const { return nodes.size(); }
  node nodeAt(unsigned position) const { return nodes[position]; }
  unsigned depthAt(unsigned position) const { return depths[position]; }
  /// The position of n; node::INVALID_ID for a node not indexed.
  unsigned positionOf(node n) const;
  /// How many of matches (ascending positions) lie in n's subtree, n included.
  unsigned countBelow(const std::vector<unsigned>& matches, node n) const;
  /// How many of matches lie at each level of n's subtree: [0] is n itself,
  /// [1] its children's level, and so on; empty when none does.
  std::vector<unsigned> countPerLevel(const std::vector<unsigned>& matches, node n) const;
  /// Where the matches of n's subtree start and end in matches (indices
  /// into it; equal when none). O(log m).
  std::pair<std::size_t, std::size_t> below(const std::vector<unsigned>& matches, node n) const;

  /// text folded as labels are: Unicode simple case folding.
  static std::string fold(std::string_view text);

 private:
  void add(node n, std::string_view label, unsigned depth);

  std::string folded;            // every folded label followed by '\0'
  std::vector<size_t> starts;    // where the label at position i begins in folded
  std::vector<node> nodes;       // the node at position i
  std::vector<unsigned> depths;  // its depth in the user's tree (groups not counted)
  std::vector<unsigned> ends;    // one past the last position of its subtree
  std::vector<unsigned> byId;    // position of each node id (node::INVALID_ID: not indexed)
  std::vector<unsigned> ranks;   // the place of position i in the user's tree order (empty: i)
};

}  // namespace vornis
