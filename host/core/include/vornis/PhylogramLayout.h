#pragma once
#include <cstdint>
#include <vector>

namespace vornis {

class DoubleProperty;
class TidyTreeLayout;

/// A phylogram as phylogeny viewers draw it: each node is placed at the
/// length of its path from the root, the sum of the branch lengths on the
/// way (the root at 0); the tips each have a column of their own, in the
/// tidy layout's order, TIP_SPACING apart (a node box and a gap), and an
/// inner node sits midway between its first and last child, so that no two
/// tips overlap whatever their depths and the elbow branches (across from
/// the parent at its depth, then along to the child: a bend at the child's
/// x and the parent's y) never cross.
/// With aligned tips every leaf goes to the depth of the deepest one, the
/// inner nodes staying where their lengths put them.
///
/// Lengths are read from a DoubleProperty (Newick, NEXUS and phyloXML give
/// "branchLength"); a negative or non-finite length counts as 0, as no
/// branch runs backwards. The world scale maps the longest root-to-tip
/// length onto the span of the tidy layout's levels, so the drawing keeps
/// the tidy one's proportions; a tree without lengths keeps the tidy depths.
///
/// Costs: compute is O(n) over the tidy layout's breadth-first order, 16
/// bytes per node kept (the depths and columns); queries O(1).
class PhylogramLayout {
 public:
  /// World units between the columns of two neighbouring tips: a node box
  /// (1) and the tidy layout's gap between siblings.
  static constexpr double TIP_SPACING = 1.5;

  /// Computes the depths of the forest tidy laid out (compute() done);
  /// lengths may be null (every length 0).
  void compute(const TidyTreeLayout& tidy, const DoubleProperty* lengths, bool alignTips);

  /// The world y of index i (tidy's indices): 0 at the root, decreasing
  /// with the length from it, as the tidy layout's levels do; 0 out of range.
  double yOf(uint32_t i) const { return i < depth.size() ? -depth[i] * worldPerUnit : 0.0; }
  /// The world x of index i (tidy's indices): its column; 0 out of range.
  double xOf(uint32_t i) const { return i < column.size() ? column[i] : 0.0; }
  /// The length from the root of index i, in the lengths' unit.
  double lengthOf(uint32_t i) const { return i < depth.size() ? depth[i] : 0.0; }
  /// The longest root-to-tip length.
  double longest() const { return longestLength; }
  /// World units per unit of branch length; 0 when the tree has no lengths.
  double scale() const { return hasLengths() ? worldPerUnit : 0.0; }
  /// Whether the tree had lengths (some length above 0).
  bool hasLengths() const { return longestLength > 0; }

 private:
  void placeColumns(const TidyTreeLayout& tidy);

  std::vector<double> depth;   // by index: length from the root
  std::vector<double> column;  // by index: x
  double longestLength = 0;
  double worldPerUnit = 0;
};

}  // namespace vornis
