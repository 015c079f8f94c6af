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
    : width(std::max(0, width)),
      height(std::max(0, height)),
      band(std::max(0, bandPixels)),
      left(MARGIN * this->width),
      right((1 - MARGIN) * this->width),
      bottom(band + MARGIN * this->height),
      top((1 - MARGIN) * this->height) {}

void SubtreeFraming::reserve(const BoundingBox& box) {
  if (!box.isValid() || box.max.x <= left || box.min.x >= right || box.max.y <= bottom ||
      box.min.y >= top)
    return;
  // Each way out: the free area's edge moved past the box on one side.
  struct Cut {
    double* edge;
    double value;
  };
  const Cut cuts[] = {{&top, box.min.y - RESERVED_GAP},
                      {&bottom, box.max.y + RESERVED_GAP},
                      {&left, box.max.x + RESERVED_GAP},
                      {&right, box.min.x - RESERVED_GAP}};
  double best = -1;
  const Cut* chosen = nullptr;
  for (const Cut& cut : cuts) {
    const double saved = *cut.edge;
    *cut.edge = cut.value;
    const double area = std::max(0.0, right - left) * std::max(0.0, top - bottom);
    *cut.edge = saved;
    if (area > best) best = area, chosen = &cut;
  }
  if (chosen && best > 0) *chosen->edge = chosen->value;
}

bool SubtreeFraming::hasFreeArea() const {
  return width > 0 && height > 0 && freeTop() > freeBottom() && freeRight() > freeLeft();
}

double SubtreeFraming::scale(const Row& given, const BoundingBox& subtree,
                             double maxThickness) const {
  const BoundingBox& row = given.box;
  if (!row.isValid() || !subtree.isValid() || !hasFreeArea()) return 0;
  const double freeW = freeRight() - freeLeft(), freeH = freeTop() - freeBottom();
  const double step = std::fabs(given.levelStep);
  // The children's marks alone: the row's box less the step up to the centre.
  const double marksH = std::max(double(row.height()) - step, 0.0);
  const double forNodes = maxThickness > 0 && std::isfinite(maxThickness)
                              ? MAX_NODE_SHARE * std::min(width, height) / maxThickness
                              : UNBOUNDED;
  // The row's width fills the free width (its marks' height permitting),
  // or a few children get a label's room each and marks of ROW_MARK_PIXELS.
  // A central bar as wide as its row (the icicle) fills the width whatever.
  const bool bar = given.centreWidth >= BAR_SHARE * row.width();
  const double enough = given.children < 1 || bar
                            ? UNBOUNDED
                            : std::max(scaleFor(given.children * LABEL_PITCH, row.width()),
                                       scaleFor(ROW_MARK_PIXELS, marksH));
  const double fill =
      std::min({scaleFor(freeW, row.width()), scaleFor(freeH, marksH), forNodes, enough});
  // The first levels: the row's own and as many level steps below as fit
  // in the subtree (a step is measured between centres, as the row is).
  auto forLevels = [&](int levels) {
    const double steps = std::max(0.0, double(levels - 2));
    return scaleFor(freeH, std::min(double(subtree.height()), double(row.height()) + step * steps));
  };
  const double inner = std::max(0, given.children - 2);
  auto readable = [&](double s) {
    const double rowPixels = row.width() * s;
    if (rowPixels >= ROW_SHARE * freeW - 1e-9 || given.children < 2) return true;
    return given.closestGap * s >= READABLE_CHILD_PIXELS && rowPixels >= inner * LABEL_PITCH;
  };
  // Levels below first, then the centre with its children, as long as the
  // row stays readable; the row's own zoom otherwise, and always for a bar.
  const double deep = std::min(fill, forLevels(DEEP_LEVELS));
  const double withCentre = std::min(fill, forLevels(2));
  if (bar) return std::isfinite(fill) && fill > 0 ? fill : 0;
  const double chosen = readable(deep) ? deep : readable(withCentre) ? withCentre : fill;
  // A fit of the whole subtree that already shows the row readably, and
  // most of the width or nearly the zoom the row needs, is kept: a small
  // subtree stays whole.
  const double whole =
      std::min(scaleFor(freeW, subtree.width()), scaleFor(freeH, subtree.height()));
  const bool wide = row.width() * whole >= ROW_SHARE * freeW;
  const bool little = chosen < LEAST_GAIN * whole;
  if (std::isfinite(whole) && whole <= forNodes && readable(whole) && (wide || little))
    return whole;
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
  // A subtree that fits the width is centred whole; otherwise the row is,
  // the centre and its children in the middle of the view.
  const double cx = subtree.width() <= 2 * halfW ? subtree.center().x : double(row.center().x);
  double cy;
  // (A row that fills the height exactly fits, rounding aside.)
  if (row.height() <= 2 * halfH * (1 + 1e-6)) {
    // The whole row in view, as close to the subtree's centre as that
    // allows: a taller subtree keeps the central node at the top.
    cy = clampInto(subtree.center().y, row.max.y - halfH, row.min.y + halfH);
  } else {
    // The centre is a level step above the view: the children's row a
    // share of the free height below its top, the levels below under it.
    const double marksTop = row.max.y - std::fabs(given.levelStep);
    cy = marksTop - halfH + 2 * halfH * ROW_DROP;
  }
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
