#pragma once
#include <vornis/Node.h>

#include "NodePath.h"

namespace vornis {

class Viewer;

/// Where the user is, kept by path so that it outlives the tree: the centre
/// and the highlighted child (each in the user's tree; for a group of
/// crowded nodes, its owner and a mark). A tree read again, regrouped or
/// reopened later puts the user back with restore(): at the same node where
/// it still exists, else at its nearest ancestor that does.
class SavedPlace {
 public:
  SavedPlace() = default;
  /// Where the viewer's navigator is now (empty without one).
  static SavedPlace of(const Viewer& viewer);
  /// The place of n, a node of the user's tree.
  static SavedPlace ofNode(const Viewer& viewer, node n);
  /// A place named by its labels from the root (a saved session).
  static SavedPlace at(const std::vector<std::string>& labels);

  bool empty() const { return centre.empty(); }
  const NodePath& centrePath() const { return centre; }

  /// The node of the tree shown now that the centre names; exact, when
  /// given, tells whether it is the node itself rather than an ancestor.
  node resolveCentre(const Viewer& viewer, bool* exact = nullptr) const;
  /// Re-centres there without a flight (the camera jumps, as on opening)
  /// and highlights the child that was highlighted, if it is still there.
  /// False when no navigator took it; exact as above.
  bool restore(const Viewer& viewer, bool* exact = nullptr) const;

 private:
  static node resolve(const Viewer& viewer, const NodePath& path, bool group, bool* exact);

  NodePath centre;
  bool centreIsGroup = false;
  NodePath highlighted;
  bool highlightedIsGroup = false;
};

}  // namespace vornis
