#pragma once
#include <vornis/Node.h>
#include <functional>
#include <string>
#include <string_view>

namespace vornis {

/// How the hierarchy view "Coravel" places a tree: the tidy layout (levels
/// by depth), a phylogram (each node at its cumulative branch length from
/// the root, each tip a column of its own, the branches drawn as elbows; see
/// PhylogramLayout), or an icicle by
/// weight (levels as rows, each node a bar as wide as its subtree's weight;
/// see WeightedIcicleLayout). They are interchangeable producers of
/// "viewLayout" and "viewSize": what is drawn over them (the navigator,
/// labels, picking, subtree boxes) works on each.
struct LayoutChoice {
  enum class Kind { TIDY, PHYLOGRAM, WEIGHTED };

  Kind kind = Kind::TIDY;
  /// Phylogram: every tip at the depth of the deepest one.
  bool alignTips = false;
  /// Phylogram: the DoubleProperty of the branch lengths.
  std::string lengths = "branchLength";

  /// Weighted: the weight of a node's subtree (NaN: the sum of its
  /// children's). Called on the GUI thread, once per node, when the set-up
  /// is made. Empty: every subtree weighs its number of nodes. It is the
  /// caller's reading of its tree, not part of the choice: comparisons
  /// leave it out.
  std::function<double(node)> subtreeWeight;
  /// Weighted: bars laid out ahead of time (a store's), used instead of
  /// computing them from the weights: a node's left edge and width as
  /// shares of the whole width. Called on the GUI thread, once per node;
  /// when it answers false for a node (one the store does not hold, a
  /// "K others" group) the bars are computed after all. The caller's, as
  /// subtreeWeight: comparisons leave it out.
  std::function<bool(node, double& left, double& width)> givenSpan;

  bool operator==(const LayoutChoice& o) const {
    return kind == o.kind && alignTips == o.alignTips && lengths == o.lengths;
  }
  bool operator!=(const LayoutChoice& o) const { return !(*this == o); }

  /// "tidy", "phylogram", "weighted".
  static const char* name(Kind kind);
  /// The kind a user names (without case); false for another name.
  static bool fromName(std::string_view name, Kind& kind);
  /// The names fromName accepts, separated by "|".
  static const char* names() { return "tidy|phylogram|weighted"; }
};

}  // namespace vornis
