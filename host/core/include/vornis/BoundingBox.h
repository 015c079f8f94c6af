#pragma once
#include <algorithm>
#include <limits>
#include <vornis/Coord.h>

namespace vornis {

/// An axis-aligned box given by its two corners. The default box is invalid
/// (it encloses nothing) until a point is added.
struct BoundingBox {
  Coord min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::max()};
  Coord max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max()};

  BoundingBox() = default;
  BoundingBox(const Coord& corner1, const Coord& corner2) {
    expand(corner1);
    expand(corner2);
  }

  bool isValid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
  void expand(const Coord& p) {
    min = Coord(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Coord(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
  }
  void expand(const BoundingBox& o) {
    if (o.isValid()) {
      expand(o.min);
      expand(o.max);
    }
  }
  Coord center() const { return (min + max) / 2.f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  float depth() const { return max.z - min.z; }
  bool contains(const Coord& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
  /// 0 is the first corner, 1 the second: box[0] and box[1] as in most geometry code.
  const Coord& operator[](int i) const { return i == 0 ? min : max; }
};

}  // namespace vornis
