#pragma once
#include <string>

namespace vornis {

class Graph;
class Viewer;

/// The state a script prints with `state`, as one line of JSON:
/// {"nodes": N, "levels": L, "labels": [...], "camera": {"center": [x, y, z],
/// "zoom": z}, "interactor": "name", "centre": {"label": "...", "path":
/// ["root", ..., "label"]}, "hovered": "label"}; centre and hovered are null
/// when the interactor reports none. Labels are what the view shows; nodes,
/// levels and paths are the user's tree's (a "K others" group centre has
/// its owner's path and "group": true).
class ViewerState {
 public:
  /// One JSON object on one line (no newline).
  static std::string toJson(const Viewer& viewer);
  /// 1 + the largest distance from a node without a parent to a node (the
  /// deepest tree of a forest); 0 for an empty or null graph. Breadth first,
  /// iterative, so any depth works.
  static unsigned levels(const Graph* graph);
};

}  // namespace vornis
