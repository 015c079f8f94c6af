#include "SubtreeFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornis {

namespace {

constexpr double UNBOUNDED = std::numeric_limits<double>::infinity();

// The scale at which a length of world units takes the given pixels;
// unbounded for a length without extent.
double scaleFor(double pixels, double length) {
  return length > 0 && std::isfinite(length) ? pixels / length : UNBOUNDED;
}

// x clamped into [low, high]; the middle of the two when they cross.
double clampInto(double x, double low, double high) {
  if (low > high) return (low + high) / 2;
  return std::min(std::max(x, low), high);
}

}  // namespace

SubtreeFraming::SubtreeFraming(int width, int height, int bandPixels)
    : width(std::max(0, width)), height(std::max(0, height)), band(std::max(0, bandPixels)) {}

bool SubtreeFraming::hasFreeArea() const {
  return width > 0 && height > 0 && freeTop() > freeBottom() && freeRight() > freeLeft();
}

double SubtreeFraming::scale(const Row& given, const BoundingBox& subtree,
                             double maxThickness) const {
  const BoundingBox& row = given.box;
  if (!row.isValid() || !subtree.isValid() || !hasFreeArea()) return 0;
  const double freeW = freeRight() - freeLeft(), freeH = freeTop() - freeBottom();
  const double forRow = std::min(scaleFor(freeW, row.width()), scaleFor(freeH, row.height()));
  // The first levels: the row's own and as many level steps below as fit
  // in the subtree (a step is measured between centres, as the row is).
  auto forLevels = [&](int levels) {
    const double steps = std::max(0.0, double(levels - 2));
    return scaleFor(freeH, std::min(double(subtree.height()),
                                    double(row.height()) + std::fabs(given.levelStep) * steps));
  };
  const double forNodes = maxThickness > 0 && std::isfinite(maxThickness)
                              ? MAX_NODE_SHARE * std::min(width, height) / maxThickness
                              : UNBOUNDED;
  auto readable = [&](double s) {
    return row.width() * s >= ROW_SHARE * freeW || !(given.closestGap > 0) ||
           given.closestGap * s >= READABLE_CHILD_PIXELS;
  };
  const double deep = std::min({forRow, forLevels(DEEP_LEVELS), forNodes});
  // A fit of the whole subtree that already gives the row most of the
  // width, or draws its nodes large, shows everything readably: it is kept.
  const double whole =
      std::min(scaleFor(freeW, subtree.width()), scaleFor(freeH, subtree.height()));
  const bool wide = row.width() * whole >= ROW_SHARE * freeW;
  const bool large = maxThickness > 0 && maxThickness * whole >= COMFORTABLE_NODE_PIXELS;
  const double chosen =
      readable(deep) ? deep : std::min({forRow, forLevels(LEVELS_KEPT), forNodes});
  // Zooming in for little is not worth losing the rest of the subtree.
  const bool little = chosen < LEAST_GAIN * whole;
  if (std::isfinite(whole) && (wide || large || little) && whole <= forNodes) return whole;
  return std::isfinite(chosen) && chosen > 0 ? chosen : 0;
}

BoundingBox SubtreeFraming::target(const Row& given, const BoundingBox& subtree,
                                   double maxThickness, double viewportAspect) const {
  const BoundingBox& row = given.box;
  const double s = scale(given, subtree, maxThickness);
  if (!(s > 0) || !(viewportAspect > 0)) return subtree;
  // Half the free area's extents in world units.
  const double halfW = (freeRight() - freeLeft()) / s / 2;
  const double halfH = (freeTop() - freeBottom()) / s / 2;
  // The free area's centre keeps the whole row in view and comes as close
  // to the subtree's centre as that allows.
  const Coord centre = subtree.center();
  const double cx = clampInto(centre.x, row.max.x - halfW, row.min.x + halfW);
  const double cy = clampInto(centre.y, row.max.y - halfH, row.min.y + halfH);
  return widgetBox(cx, cy, s, subtree.min.z, subtree.max.z, viewportAspect);
}

BoundingBox SubtreeFraming::fitInFreeArea(const BoundingBox& box, double viewportAspect) const {
  if (!box.isValid() || !hasFreeArea() || !(viewportAspect > 0)) return box;
  const double freeW = freeRight() - freeLeft(), freeH = freeTop() - freeBottom();
  const double s = std::min(scaleFor(freeW, box.width()), scaleFor(freeH, box.height()));
  if (!std::isfinite(s) || !(s > 0)) return box;
  const Coord centre = box.center();
  return widgetBox(centre.x, centre.y, s, box.min.z, box.max.z, viewportAspect);
}

BoundingBox SubtreeFraming::widgetBox(double cx, double cy, double s, float zLow, float zHigh,
                                      double viewportAspect) const {
  // The widget in world units at scale s, placed so that the free area's
  // centre lands on (cx, cy). The animator fits a box in its tighter
  // dimension: a box of the viewport's aspect covers the viewport exactly.
  const double freeCentreX = (freeLeft() + freeRight()) / 2;
  const double freeCentreY = (freeBottom() + freeTop()) / 2;
  const double left = cx - freeCentreX / s, bottom = cy - freeCentreY / s;
  double w = width / s, h = height / s;
  // A viewport of another aspect than the widget (device pixels rounded):
  // the box takes the viewport's, about the widget's centre.
  const double midX = left + w / 2, midY = bottom + h / 2;
  if (w / h > viewportAspect)
    h = w / viewportAspect;
  else
    w = h * viewportAspect;
  BoundingBox box;
  box.expand(Coord(float(midX - w / 2), float(midY - h / 2), zLow));
  box.expand(Coord(float(midX + w / 2), float(midY + h / 2), zHigh));
  return box;
}

}  // namespace vornis
