#pragma once
// Plane geometry for tests that compare pictures with what should be drawn.
#include <algorithm>
#include <cmath>

namespace vornis::testsupport {

/// The distance from point p to the segment from a to b.
inline double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  const double t =
      length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

}  // namespace vornis::testsupport
