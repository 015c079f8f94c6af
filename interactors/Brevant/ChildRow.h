#pragma once
#include <vornis/Node.h>
#include <vector>

namespace vornis {

/// The central node's children along their row, as the pointer resolves
/// them: where siblings' marks are closer together than a pointer can
/// separate, each child owns the part of the row nearest to it (the
/// distance to its span, its box's extent in x; ties to the nearer centre),
/// so every child shown can be hovered somewhere on the row.
///
/// The row is the band of the children's marks, widened above and below by
/// up to half the free height between them and the central node's level
/// (at least 2 and at most 12 pixels), and at its two ends by 8 pixels.
///
/// Built once per neighbourhood in world coordinates (y up): O(k) for k
/// children given in x order (as the layouts place them), O(k log k)
/// otherwise. A query is O(log k) and allocates nothing.
class ChildRow {
 public:
  /// One child: its centre and its half extents, in world units.
  struct Child {
    node n;
    double x, y, halfWidth, halfHeight;
  };

  /// Pixels the band may reach beyond the marks above and below, at most and at least.
  static constexpr double MAX_BAND_PIXELS = 12;
  static constexpr double MIN_BAND_PIXELS = 2;
  /// Pixels the row reaches beyond its first and last child.
  static constexpr double END_PIXELS = 8;
  /// A mark is never drawn smaller than this many pixels across.
  static constexpr double MARK_PIXELS = 3;

  /// The children of a centre at world y centreY (any order).
  void assign(std::vector<Child> children, double centreY);
  void clear();
  bool empty() const { return children.empty(); }
  std::size_t size() const { return children.size(); }

  /// The child owning world point (x, y) for a view of pixelSize world units
  /// per pixel; invalid when the point is not on the row.
  node at(double x, double y, double pixelSize) const;

 private:
  /// Distance from x to child i's span (0 inside it).
  double distance(std::size_t i, double x) const;

  std::vector<Child> children;  // in x order
  double centreY = 0;
  double low = 0, high = 0;  // the marks' extent in y, world units
  double maxHalfHeight = 0;
};

}  // namespace vornis
