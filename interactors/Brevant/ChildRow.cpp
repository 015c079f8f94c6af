#include "ChildRow.h"

#include <algorithm>
#include <cmath>

namespace vornis {

void ChildRow::assign(std::vector<Child> given, double centre) {
  children = std::move(given);
  centreY = centre;
  auto byX = [](const Child& a, const Child& b) { return a.x < b.x; };
  if (!std::is_sorted(children.begin(), children.end(), byX))
    std::stable_sort(children.begin(), children.end(), byX);
  low = high = 0;
  maxHalfHeight = 0;
  if (children.empty()) return;
  low = children.front().y - children.front().halfHeight;
  high = children.front().y + children.front().halfHeight;
  for (const Child& c : children) {
    low = std::min(low, c.y - c.halfHeight);
    high = std::max(high, c.y + c.halfHeight);
    maxHalfHeight = std::max(maxHalfHeight, c.halfHeight);
  }
}

void ChildRow::clear() {
  children.clear();
}

double ChildRow::distance(std::size_t i, double x) const {
  const Child& c = children[i];
  return std::max(0.0, std::fabs(x - c.x) - c.halfWidth);
}

node ChildRow::at(double x, double y, double pixelSize) const {
  if (children.empty() || !(pixelSize > 0) || !std::isfinite(x) || !std::isfinite(y)) return node();
  // The marks are at least MARK_PIXELS across, whatever their size.
  const double markHalf = MARK_PIXELS / 2 * pixelSize;
  const double bandLow = std::min(low, (low + high) / 2 - markHalf);
  const double bandHigh = std::max(high, (low + high) / 2 + markHalf);
  // Half the free height between the central node's level and the row.
  const double gap = std::max(0.0, std::fabs(centreY - (low + high) / 2) - 2 * maxHalfHeight) / 2;
  const double reach = std::clamp(gap / pixelSize, MIN_BAND_PIXELS, MAX_BAND_PIXELS) * pixelSize;
  if (y < bandLow - reach || y > bandHigh + reach) return node();
  const double ends = END_PIXELS * pixelSize + markHalf;
  const Child& first = children.front();
  const Child& last = children.back();
  if (x < first.x - first.halfWidth - ends || x > last.x + last.halfWidth + ends) return node();
  // The nearest span is that of a child next to the point in x order: the
  // first child at or right of x, or one of its neighbours.
  const auto next = std::lower_bound(children.begin(), children.end(), x,
                                     [](const Child& c, double v) { return c.x < v; });
  const std::size_t k = static_cast<std::size_t>(next - children.begin());
  std::size_t best = k < children.size() ? k : children.size() - 1;
  for (std::size_t i = k >= 2 ? k - 2 : 0; i < std::min(children.size(), k + 2); ++i) {
    const double d = distance(i, x), bestD = distance(best, x);
    if (d < bestD || (d == bestD && std::fabs(x - children[i].x) < std::fabs(x - children[best].x)))
      best = i;
  }
  return children[best].n;
}

}  // namespace vornis
