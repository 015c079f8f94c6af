#pragma once
// The box one node takes in a drawing, shared by computeBoundingBox and
// SubtreeExtents so that both give the same floats for the same node.
#include <vornis/BoundingBox.h>
#include <vornis/DoubleProperty.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Node.h>
#include <vornis/SizeProperty.h>
#include <cmath>

namespace vornis {

/// Half the extent along x and y of a w x h box turned by degrees.
inline void turnedHalfExtent(float w, float h, double degrees, float& hx, float& hy) {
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

/// Grows box by a node at c: a box of its size around c, turned by its
/// rotation around its centre. Without a size the node is a point, without a
/// rotation it is unturned.
inline void expandByNodeAt(BoundingBox& box, const Coord& c, node n, const SizeProperty* size,
                           const DoubleProperty* rotation) {
  Size s = size ? size->getNodeValue(n) : Size(0, 0, 0);
  float hx, hy;
  turnedHalfExtent(s.getW(), s.getH(), rotation ? rotation->getNodeValue(n) : 0.0, hx, hy);
  float hz = std::fabs(s.getD()) / 2.f;
  box.expand(Coord(c.x - hx, c.y - hy, c.z - hz));
  box.expand(Coord(c.x + hx, c.y + hy, c.z + hz));
}

/// The same at n's position in layout, which must not be null.
inline void expandByNode(BoundingBox& box, node n, const LayoutProperty& layout,
                         const SizeProperty* size, const DoubleProperty* rotation) {
  expandByNodeAt(box, layout.getNodeValue(n), n, size, rotation);
}

}  // namespace vornis
