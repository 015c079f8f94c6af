#pragma once
#include <vornis/Node.h>
#include <string>

namespace vornis {

class TreeAttributes;
class TreeIndex;

/// What a person reads about one node, in human units: one line for the
/// status bar, a few more for its tooltip. A folder's entry reads
/// "src — 1.2 GiB in 3,456 files, 12 % of its parent, modified 2026-11-02";
/// any other tree gives its weight and share of the parent, then its own
/// attributes, then its numbers of children and descendants:
/// "Sales — amount 1,250, 12 % of its parent, region EU — 3 children, 40
/// descendants". Costs O(attributes + depth) once the totals are computed.
class NodeSummary {
 public:
  /// At most this many of a node's own attributes go on the one line.
  static constexpr std::size_t LINE_ATTRIBUTES = 6;

  NodeSummary(const TreeIndex& tree, const TreeAttributes& attributes)
      : tree(tree), attributes(attributes) {}

  /// The figures after the name ("1.2 GiB in 3,456 files, ..."); empty for a
  /// node the tree does not hold.
  std::string figures(node n) const;
  /// "name — figures".
  std::string line(node n) const;
  /// The line, then one line per attribute ("size: 1.2 GiB"), for a tooltip.
  std::string details(node n) const;

 private:
  std::string folderFigures(node n) const;
  std::string otherFigures(node n) const;
  std::string shapeFigures(node n) const;

  const TreeIndex& tree;
  const TreeAttributes& attributes;
};

}  // namespace vornis
