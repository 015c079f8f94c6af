#pragma once
#include <string>
#include <string_view>

namespace vornis {

/// How the hierarchy view "Coravel" places a tree: the tidy layout (levels
/// by depth), or a phylogram (each node at its cumulative branch length from
/// the root, x as in the tidy layout; see PhylogramLayout).
struct LayoutChoice {
  enum class Kind { TIDY, PHYLOGRAM };

  Kind kind = Kind::TIDY;
  /// Phylogram: every tip at the depth of the deepest one.
  bool alignTips = false;
  /// Phylogram: the DoubleProperty of the branch lengths.
  std::string lengths = "branchLength";

  bool operator==(const LayoutChoice& o) const {
    return kind == o.kind && alignTips == o.alignTips && lengths == o.lengths;
  }
  bool operator!=(const LayoutChoice& o) const { return !(*this == o); }

  /// "tidy", "phylogram".
  static const char* name(Kind kind);
  /// The kind a user names (without case); false for another name.
  static bool fromName(std::string_view name, Kind& kind);
  /// The names fromName accepts, separated by "|".
  static const char* names() { return "tidy|phylogram"; }
};

}  // namespace vornis
