#include <vornis/DrawingTools.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <cmath>

namespace vornis {

namespace {

/// Half the extent along x and y of a w x h box turned by degrees.
void turnedHalfExtent(float w, float h, double degrees, float& hx, float& hy) {
  hx = std::fabs(w) / 2.f;
  hy = std::fabs(h) / 2.f;
  if (degrees == 0.0) return;
  double rad = degrees * M_PI / 180.0;
  double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  float x = static_cast<float>(hx * c + hy * s);
  float y = static_cast<float>(hx * s + hy * c);
  hx = x;
  hy = y;
}

}  // namespace

BoundingBox computeBoundingBox(const Graph* graph, const LayoutProperty* layout,
                               const SizeProperty* size, const DoubleProperty* rotation,
                               const BooleanProperty* selection) {
  if (!graph) return BoundingBox();
  return computeBoundingBox(graph->getNodes(), graph->getEdges(), layout, size, rotation,
                            selection);
}

BoundingBox computeBoundingBox(Iterator<node>* nodes, Iterator<edge>* edges,
                               const LayoutProperty* layout, const SizeProperty* size,
                               const DoubleProperty* rotation, const BooleanProperty* selection) {
  BoundingBox box;
  if (nodes && layout) {
    while (nodes->hasNext()) {
      node n = nodes->next();
      if (selection && !selection->getNodeValue(n)) continue;
      const Coord& c = layout->getNodeValue(n);
      Size s = size ? size->getNodeValue(n) : Size(0, 0, 0);
      float hx, hy;
      turnedHalfExtent(s.getW(), s.getH(), rotation ? rotation->getNodeValue(n) : 0.0, hx, hy);
      float hz = std::fabs(s.getD()) / 2.f;
      box.expand(Coord(c.x - hx, c.y - hy, c.z - hz));
      box.expand(Coord(c.x + hx, c.y + hy, c.z + hz));
    }
  }
  if (edges && layout) {
    while (edges->hasNext()) {
      edge e = edges->next();
      if (selection && !selection->getEdgeValue(e)) continue;
      for (const Coord& bend : layout->getEdgeValue(e)) box.expand(bend);
    }
  }
  delete nodes;
  delete edges;
  return box;
}

}  // namespace vornis
