#include <vornis/PhylogramLayout.h>

#include <vornis/DoubleProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vornis {

void PhylogramLayout::compute(const TidyTreeLayout& tidy, const DoubleProperty* lengths,
                              bool alignTips) {
  const uint32_t n = tidy.numberOfNodes();
  depth.assign(n, 0.0);
  longestLength = 0;
  worldPerUnit = 0;
  placeColumns(tidy);
  std::vector<char> leaf(n, 1);
  // Breadth-first order: every parent is done before its children.
  tidy.forEachPlacement([&](uint32_t i, double, double) {
    const uint32_t parent = tidy.parentOf(i);
    double length = lengths ? lengths->getNodeValue(tidy.nodeAt(i)) : 0.0;
    if (!std::isfinite(length) || length < 0) length = 0;
    if (parent < n) {
      depth[i] = depth[parent] + length;
      leaf[parent] = 0;
    }
  });
  for (uint32_t i = 0; i < n; ++i) longestLength = std::max(longestLength, depth[i]);
  if (alignTips)
    for (uint32_t i = 0; i < n; ++i)
      if (leaf[i]) depth[i] = longestLength;
  if (longestLength <= 0) {
    // No lengths: the tidy depths, in world units, which no scale describes.
    tidy.forEachPlacement([&](uint32_t i, double, double y) { depth[i] = -y; });
    worldPerUnit = 1;
    return;
  }
  double top = 0, bottom = 0;
  tidy.forEachPlacement([&](uint32_t, double, double y) {
    top = std::max(top, y);
    bottom = std::min(bottom, y);
  });
  const double span = std::max(top - bottom, 1.0);
  worldPerUnit = span / longestLength;
}

// Tips are counted bottom-up, then each node's first column top-down (the
// children of a node come together in the breadth-first order, in child
// order), then an inner node's x bottom-up from its first and last child.
void PhylogramLayout::placeColumns(const TidyTreeLayout& tidy) {
  const uint32_t n = tidy.numberOfNodes();
  const std::vector<uint32_t>& order = tidy.bfsOrder();
  std::vector<uint32_t> tips(n, 0), next(n, 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (tips[*it] == 0) tips[*it] = 1;  // no child counted: a tip
    const uint32_t parent = tidy.parentOf(*it);
    if (parent < n) tips[parent] += tips[*it];
  }
  uint32_t roots = 0;
  for (uint32_t i : order) {
    const uint32_t parent = tidy.parentOf(i);
    const uint32_t first = parent < n ? next[parent] : roots;
    if (parent < n)
      next[parent] += tips[i];
    else
      roots += tips[i];
    next[i] = first;
  }
  column.assign(n, 0.0);
  std::vector<double> low(n, std::numeric_limits<double>::infinity()), high(n, -low[0]);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const uint32_t i = *it;
    column[i] = low[i] <= high[i] ? (low[i] + high[i]) / 2 : next[i] * TIP_SPACING;
    const uint32_t parent = tidy.parentOf(i);
    if (parent >= n) continue;
    low[parent] = std::min(low[parent], column[i]);
    high[parent] = std::max(high[parent], column[i]);
  }
}

}  // namespace vornis
