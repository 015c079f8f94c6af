/*
 * Computes the box around a drawing by growing an initially default box node by node and then bend
 * by bend. The graph overload only fetches the iterators and hands them to the iterator overload,
 * which does the work and deletes them.
 */
#include <vornis/DrawingTools.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>

#include "NodeExtent.h"

namespace vornis {

BoundingBox computeBoundingBox(const Graph* graph, const LayoutProperty* layout,
                               const SizeProperty* size, const DoubleProperty* rotation,
                               const BooleanProperty* selection) {
  if (!graph) return BoundingBox();
  return computeBoundingBox(graph->getNodes(), graph->getEdges(), layout, size, rotation,
                            selection);
}

// Takes ownership of both iterators, so callers must not use or delete them afterwards. Either may
// be null, and a null selection lets every element count.
BoundingBox computeBoundingBox(Iterator<node>* nodes, Iterator<edge>* edges,
                               const LayoutProperty* layout, const SizeProperty* size,
                               const DoubleProperty* rotation, const BooleanProperty* selection) {
  BoundingBox box;
  if (nodes && layout) {
    while (nodes->hasNext()) {
      node n = nodes->next();
      if (selection && !selection->getNodeValue(n)) continue;
      expandByNode(box, n, *layout, size, rotation);
    }
  }
  if (edges && layout) {
    while (edges->hasNext()) {
      edge e = edges->next();
      if (selection && !selection->getEdgeValue(e)) continue;
      // An edge adds only its bends; its end nodes count only if the node iterator yields them.
      for (const Coord& bend : layout->getEdgeValue(e)) box.expand(bend);
    }
  }
  // Reached even when layout is null and nothing was walked, so the iterators are released on that
  // path too.
  delete nodes;
  delete edges;
  return box;
}

}  // namespace vornis
