#pragma once
#include <string>

namespace vornis {

class Graph;
class Viewer;

/// The state a script prints with `state`, as one line of JSON:
/// {"nodes": N, "levels": L, "labels": [...], "camera": {"center": [x, y, z],
/// "zoom": z}, "interactor": "name", "centre": {"label": "...", "path":
/// ["root", ..., "label"], "attributes": {NAME: VALUE, ...}, "totals":
/// {NAME: SUM, ...}, "descendants": N}, "hovered": "label", "hoveredNode":
/// {the same as "centre"}}; centre, hovered and hoveredNode are null when
/// the interactor reports none. "labels" are the central node's children
/// left to right; "attributes" the node's own values (numbers, texts,
/// booleans; a whole number as an integer, one that is not finite null),
/// "totals" the subtree totals of the additive attributes. After
/// --attributes, "join": {"table", "rows", "matchedRows", "matchedNodes",
/// "unmatchedRows", "unmatched": [{"where": "FILE:LINE", "key"}, ...]}.
/// "drawn" lists the navigator's labels as the last frame drew them:
/// [{"text": shown, "node": label, "box": [left, top, right, bottom],
/// "leader": [x, fromY, toY] or null}], in widget pixels, y down.
/// Labels are what the view shows; nodes, levels and paths are the user's
/// tree's (a "K others" group has its owner's path, "group": true and its
/// members' totals and descendants).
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
