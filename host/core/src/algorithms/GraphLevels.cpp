/*
 * Counts the breadth-first levels of a graph, cycles included; two nodes pointing at each other
 * give 2.
 */
#include <vornis/GraphLevels.h>

#include <vornis/Graph.h>
#include "GraphAccess.h"
#include "LevelSweep.h"

namespace vornis {

unsigned int GraphLevels::numberOfLevels(const Graph* graph) {
  if (!graph || graph->numberOfNodes() == 0) return 0;
  GraphAccess g(graph);
  return LevelSweep(g, LevelSweep::Direction::DOWN, LevelSweep::Rule::FIRST_MET, true).levels;
}

}  // namespace vornis
