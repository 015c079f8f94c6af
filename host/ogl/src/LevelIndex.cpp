/*
 * Resets and measures the index, and narrows a band to the edges that can cross a box, by binary
 * search where the band's order allows it.
 */
#include "LevelIndex.h"

#include "Search.h"

namespace vornis {

void LevelIndex::clear() {
  nodes.clear();
  edges.clear();
  box = BoundingBox();
  rowOrder.clear();
  rowX.clear();
  rows.clear();
  maxReachW = maxReachH = 0.f;
  rowGaps.clear();
  bandOrder.clear();
  bandA.clear();
  bandB.clear();
  bands.clear();
  maxBandSpan = 0.f;
  bandGaps.clear();
  bandEndGaps.clear();
}

std::size_t LevelIndex::memoryBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return nodes.memoryBytes() + edges.memoryBytes() + bytes(rowOrder) + bytes(rowX) + bytes(rows) +
         bytes(bandOrder) + bytes(bandA) + bytes(bandB) + bytes(bands) + rowGaps.memoryBytes() +
         bandGaps.memoryBytes() + bandEndGaps.memoryBytes();
}

LevelIndex::Crossing LevelIndex::crossing(const Band& band, double x0, double x1, double y0,
                                          double y1) const {
  Crossing c;
  // The default range, 0 to 0, is empty.
  if (band.high < y0 || band.low > y1) return c;
  const double span = double(band.high) - double(band.low);
  // A level band has no height to divide by and keeps the fractions 0 and 1. For a band from 10 to
  // 20, y0 = 12 and y1 = 30 give 0.2 and 1.
  if (span > 0.0) {
    c.s0 = std::clamp((y0 - band.low) / span, 0.0, 1.0);
    c.s1 = std::clamp((y1 - band.low) / span, 0.0, 1.0);
  }
  if (!band.monotone) {
    c.first = band.first;
    c.end = band.last;
    return c;
  }
  // With both ends in x order, x at any fraction between them is ordered too, so both conditions
  // flip only once along the band.
  c.first = firstWhere(band.first, band.last,
                       [&](unsigned int i) { return std::max(xAt(i, c.s0), xAt(i, c.s1)) >= x0; });
  c.end = firstWhere(c.first, band.last,
                     [&](unsigned int i) { return std::min(xAt(i, c.s0), xAt(i, c.s1)) > x1; });
  return c;
}

}  // namespace vornis
