#pragma once
#include <vector>
#include "GraphAccess.h"

namespace vornis {

/// The one routine behind every per-node level: "Depth", "Dag Level", the
/// tree test and GraphLevels. It sweeps the graph breadth-first from its
/// roots with an explicit queue, so its depth never reaches the call stack.
struct LevelSweep {
  enum class Direction {
    DOWN,  // roots are the nodes without in-edges; the sweep follows out-edges
    UP,    // roots are the nodes without out-edges; the sweep follows in-edges
  };
  enum class Rule {
    // A node is placed when it is first met, one level below the node that
    // met it: its distance from the nearest root.
    FIRST_MET,
    // A node is placed once all its predecessors are, one level below the
    // deepest: the longest path from a root. Nodes on or behind a cycle are
    // never placed, which is how a cycle shows.
    ALL_MET,
  };

  /// With coverAll (FIRST_MET only), every part that no root reaches (a
  /// cycle) is swept from its first index as an extra root, so every node
  /// gets a level; the roots are all on level 0 before the sweep starts.
  LevelSweep(const GraphAccess& g, Direction direction, Rule rule, bool coverAll = false);

  /// Per index, the level; node::INVALID_ID for an index that was not placed.
  std::vector<unsigned int> level;
  /// The placed indices in the order of the sweep (roots first).
  std::vector<unsigned int> order;
  /// 1 + the largest level; 0 when nothing was placed.
  unsigned int levels = 0;

 private:
  void rootsWithoutPredecessors(const GraphAccess& g, bool up);
  void sweepFirstMet(const GraphAccess& g, bool up);
  void sweepAllMet(const GraphAccess& g, bool up);
  std::vector<unsigned int> extraRoots(const GraphAccess& g, bool up) const;
};

}  // namespace vornis
