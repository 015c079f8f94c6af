/*
 * Counts a graph's levels from its kept shape, or else by a breadth-first sweep.
 */
#include <vornis/GraphLevels.h>

#include <vornis/Graph.h>
#include <vornis/TreeShape.h>
#include "GraphAccess.h"
#include "LevelSweep.h"

namespace vornis {

unsigned int GraphLevels::numberOfLevels(const Graph* graph) {
  if (!graph || graph->numberOfNodes() == 0) return 0;
  if (const std::shared_ptr<const TreeShape> shape = graph->keptShape())
    return shape->numberOfLevels();
  GraphAccess g(graph);
  // Covering all gives a cycle that no source reaches a root of its own.
  return LevelSweep(g, LevelSweep::Direction::DOWN, LevelSweep::Rule::FIRST_MET, true).levels;
}

}  // namespace vornis
