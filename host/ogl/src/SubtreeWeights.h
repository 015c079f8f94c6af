#pragma once
// The label priority of the level index's nodes: subtree sizes.
#include <vector>
namespace vornis {

struct LevelIndex;

/// Fills nodes.weight with the size of each node's subtree along parent
/// edges (a node's first in-edge that is not a loop) and nodes.isParent.
/// Where every parent lies above its children (or every one below), the
/// bands already go from the leaves up and the sums follow them; else they
/// go from the leaves with a queue. Linear in the elements.
class SubtreeWeights {
 public:
  /// The parent edge of each edge place and where the parents lie; reads
  /// the edge ends and node centres only, so it may run beside buildBands.
  struct Parents {
    std::vector<bool> edge;
    bool childrenBelow = true, childrenAbove = true;
  };
  static Parents findParents(LevelIndex& index);
  /// The sums, once the bands are built.
  static void weigh(LevelIndex& index, const Parents& parents);
};

}  // namespace vornis
