#pragma once
#include <vornis/Node.h>
#include <functional>
#include <string>
#include <vector>

namespace vornis {

/// Which drawing the hierarchy view "Coravel" makes of its tree: the two
/// layouts are interchangeable producers of "viewLayout" and "viewSize"
/// over the same tree, and everything drawn over them (the navigator,
/// labels, picking, subtree boxes) works on either.
struct CoravelLayout {
  enum class Kind {
    /// TidyTreeLayout: nodes of one size, parents centred over their children.
    TIDY,
    /// WeightedIcicleLayout: levels as rows, each node a bar as wide as its
    /// subtree's weight; the view draws no edges (the bars nest).
    WEIGHTED,
  };
  Kind kind = Kind::TIDY;
  /// For WEIGHTED: the weight of a node's subtree (NaN: the sum of its
  /// children's). Called on the GUI thread, once per node, when the view
  /// lays its graph out. Empty: every subtree weighs its number of nodes.
  std::function<double(node)> subtreeWeight;

  /// The names the viewer takes (`--layout`): "tidy", "weighted".
  static const std::vector<std::string>& names();
  /// The kind of a name; false for an unknown one.
  static bool parse(const std::string& name, Kind& kind);
  static std::string name(Kind kind);
};

}  // namespace vornis
