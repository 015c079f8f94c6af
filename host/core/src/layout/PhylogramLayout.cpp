#include <vornis/PhylogramLayout.h>

#include <vornis/DoubleProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <algorithm>
#include <cmath>

namespace vornis {

void PhylogramLayout::compute(const TidyTreeLayout& tidy, const DoubleProperty* lengths,
                              bool alignTips) {
  const uint32_t n = tidy.numberOfNodes();
  depth.assign(n, 0.0);
  longestLength = 0;
  worldPerUnit = 0;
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

}  // namespace vornis
