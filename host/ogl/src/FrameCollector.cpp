#include "FrameCollector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "BandRunWalk.h"
#include "Search.h"

namespace vornis {

void FrameCollector::collectAll(const LevelIndex& levels, bool nodes, bool edges) {
  result.clear();
  result.bySlot = true;
  if (nodes) {
    result.nodes.resize(levels.nodes.count);
    std::iota(result.nodes.begin(), result.nodes.end(), 0u);
  }
  if (edges) {
    result.withEdges = true;
    result.edges.resize(levels.bandOrder.size());
    std::iota(result.edges.begin(), result.edges.end(), 0u);
    for (unsigned int b = 0; b < levels.bands.size(); ++b)
      result.edgeBands.push_back({b, levels.bands[b].last});
    result.edgeMarks = result.edges.size();
    result.looseEdges = levels.edges.loose.size();
  }
}

void FrameCollector::collect(const LevelIndex& levels, const AxisMapping& mapping,
                             const Viewport& vp, bool nodes, bool edges, bool elbowEdges) {
  index = &levels;
  m = mapping;
  elbows = elbowEdges;
  result.clear();
  if (nodes) collectNodes(vp);
  if (edges) collectEdges();
  index = nullptr;
}

// --- Nodes -------------------------------------------------------------------

bool FrameCollector::marksAlike() const {
  const NodeArrays& nodes = index->nodes;
  return nodes.flat && nodes.half.empty() && nodes.rotation.empty() && nodes.fill.isUniform() &&
         nodes.border.isUniform() && nodes.fill.uniform().a == 255 &&
         2.0 * std::max(nodes.uniformHalf[0] * m.sx, nodes.uniformHalf[1] * m.sy) <
             TINY_NODE_PIXELS;
}

void FrameCollector::collectNodes(const Viewport& vp) {
  const bool alike = marksAlike();
  const double markW = MARK_HALF_PIXELS / m.sx, markH = MARK_HALF_PIXELS / m.sy;
  const double y0 = m.y0 - index->maxReachH - markH, y1 = m.y1 + index->maxReachH + markH;
  if (columnStamp.size() < std::size_t(vp.width) + 2) columnStamp.assign(vp.width + 2, 0u);
  pixelRow = std::numeric_limits<long>::min();
  const auto& rows = index->rows;
  for (auto row = index->firstRowFrom(y0); row != rows.end() && double(row->y) <= y1; ++row) {
    if (double(row->y) + row->reachH + markH < m.y0 || double(row->y) - row->reachH - markH > m.y1)
      continue;
    if (alike) {
      result.rowSpans += gatherRow(*row);
      continue;
    }
    const std::size_t before = result.nodes.size();
    collectRowColumns(*row, vp, markW);
    if (result.nodes.size() > before)
      result.nodeRows.push_back({unsigned(row - rows.begin()), unsigned(result.nodes.size())});
  }
}

void FrameCollector::collectRowColumns(const LevelIndex::Row& row, const Viewport& vp,
                                       double markW) {
  const std::vector<float>& rowX = index->rowX;
  // Several rows in one pixel row share its columns: one mark per pixel.
  const long thisPixelRow = long(std::floor(row.y * m.sy + m.ty));
  if (thisPixelRow != pixelRow) {
    pixelRow = thisPixelRow;
    if (++stamp == 0) {
      std::fill(columnStamp.begin(), columnStamp.end(), 0u);
      stamp = 1;
    }
  }
  const double reachW = row.reachW + markW;
  const double left = m.x0 - reachW, right = m.x1 + reachW;
  unsigned int k = index->firstInRow(row, float(left));
  while (k < row.last && double(rowX[k]) <= right) {
    double column = std::floor(rowX[k] * m.sx + m.tx);
    if (column >= vp.x && column < vp.x + vp.width) {
      std::size_t c = std::size_t(column - vp.x);
      if (columnStamp[c] != stamp) {
        columnStamp[c] = stamp;
        result.nodes.push_back(k);
      }
      // Skip the columns another row of this pixel row has marked.
      while (c + 1 < std::size_t(vp.width) && columnStamp[c + 1] == stamp) {
        ++c;
        column += 1.0;
      }
    } else {
      result.nodes.push_back(k);  // off screen, reaching into it
    }
    // Skip the rest of this pixel column.
    const float boundary = float((column + 1.0 - m.tx) / m.sx);
    k = gallop(k + 1, row.last, [&](unsigned int i) { return rowX[i] >= boundary; });
  }
}

// From a node, the marks run on to the next gap wider than a mark (the
// marks on both sides of narrower ones touch), and on past it where the
// columns still touch; the spans end off the view's sides.
std::size_t FrameCollector::gatherRow(const LevelIndex::Row& row) {
  const NodeArrays& nodes = index->nodes;
  const std::vector<float>& rowX = index->rowX;
  const double hw = std::max(nodes.uniformHalf[0] * m.sx, MARK_HALF_PIXELS);
  const double hh = std::max(nodes.uniformHalf[1] * m.sy, MARK_HALF_PIXELS);
  const double y = row.y * m.sy + m.ty;
  auto pixels = [&](unsigned int k) { return markPixels(rowX[k] * m.sx + m.tx, y, hw, hh); };
  const auto begin = rowX.begin();
  unsigned int k = index->firstInRow(row, float(m.x0 - hw / m.sx));
  const unsigned int end =
      unsigned(std::upper_bound(begin + k, begin + row.last, float(m.x1 + hw / m.sx)) - begin);
  const float touching = float((2.0 * hw - 0.01) / m.sx);
  auto gap = [&rowX](std::size_t i) { return rowX[i + 1] - rowX[i]; };
  std::size_t spans = 0;
  while (k < end) {
    MarkSpan span = pixels(k);
    unsigned int last = k;
    while (true) {
      last = unsigned(index->rowGaps.firstAbove(last, end - 1, touching, gap));
      span.last = pixels(last).last;
      if (last + 1 >= end || pixels(last + 1).first > span.last + 1.0) break;
      ++last;
    }
    result.markSpans.push_back(span);
    ++spans;
    k = last + 1;
  }
  return spans;
}

// --- Edges -------------------------------------------------------------------

void FrameCollector::collectEdges() {
  result.withEdges = true;
  result.looseEdges = index->edges.loose.size();
  const double tolerance = 1.0 / std::min(m.sx, m.sy);
  const double y0 = m.y0 - tolerance, y1 = m.y1 + tolerance;
  const double x0 = m.x0 - tolerance, x1 = m.x1 + tolerance;
  // Bands within one pixel row share it: in one opaque colour for all, a
  // band draws only where the others leave gaps.
  covers.clear();
  const UniformColors& colour = index->edges.colour;
  const bool oneColour = index->nodes.flat && colour.isUniform() && colour.uniform().a == 255;
  const auto& bands = index->bands;
  for (auto band = index->firstBandFrom(y0 - index->maxBandSpan);
       band != bands.end() && double(band->low) <= y1; ++band) {
    const std::size_t before = result.edges.size();
    if (elbows) {
      result.edgeMarks += collectElbowBand(*band, x0, x1, y0, y1);
      if (result.edges.size() > before)
        result.edgeBands.push_back({unsigned(band - bands.begin()), unsigned(result.edges.size())});
      continue;
    }
    const double lowRow = std::floor(band->low * m.sy + m.ty);
    const double highRow = std::floor(band->high * m.sy + m.ty);
    const bool thin = oneColour && band->monotone && band->high >= y0 && band->low <= y1 &&
                      (band->high - band->low) * m.sy < 1.0;
    if (thin && lowRow == highRow) {
      result.edgeMarks += collectLevelBand(*band, x0, x1, lowRow, 0.0, 1.0);
    } else if (thin && lowRow + 1.0 == highRow) {
      // Less than a pixel high across a pixel row's boundary: a part in each row.
      double s = (highRow - m.ty) / m.sy;
      s = std::clamp((s - band->low) / (double(band->high) - band->low), 0.0, 1.0);
      result.edgeMarks += collectLevelBand(*band, x0, x1, lowRow, 0.0, s);
      result.edgeMarks += collectLevelBand(*band, x0, x1, highRow, s, 1.0);
    } else {
      result.edgeMarks += collectBand(*band, x0, x1, y0, y1);
    }
    if (result.edges.size() > before)
      result.edgeBands.push_back({unsigned(band - bands.begin()), unsigned(result.edges.size())});
  }
  // Each pixel row's cover, one stroke per span across the row's pixel centres.
  for (const Cover& cover : covers) {
    const float y = float((cover.pixelRow + 0.5 - m.ty) / m.sy);
    for (const CoverSpan& span : cover.spans) result.strokes.push_back({span.left, span.right, y});
  }
}

std::size_t FrameCollector::collectBand(const LevelIndex::Band& band, double x0, double x1,
                                        double y0, double y1) {
  const LevelIndex::Crossing crossing = index->crossing(band, x0, x1, y0, y1);
  if (crossing.empty()) return 0;
  if (!band.monotone) {
    const std::size_t before = result.edges.size();
    for (unsigned int k = crossing.first; k < crossing.end; ++k)
      if (index->crosses(crossing, k, x0, x1)) result.edges.push_back(k);
    return result.edges.size() - before;
  }
  BandRunWalk walk(*index, band, unsigned(&band - index->bands.data()), m, crossing,
                   BandRunWalk::Box{x0, x1, y0, y1}, result);
  return walk.walk();
}

// An elbow shows where its part down (at the lower end's x, over the band's
// height) or its part across (at the upper end's height, between the two
// x) is in the box. In a monotone band both ends come in x order, so the
// edges whose x extent meets [x0, x1] are one range, found by binary search.
std::size_t FrameCollector::collectElbowBand(const LevelIndex::Band& band, double x0, double x1,
                                             double y0, double y1) {
  if (double(band.high) < y0 || double(band.low) > y1) return 0;
  const bool acrossInView = double(band.high) <= y1;
  auto ends = [&](unsigned int k) {
    Coord low, high;
    index->bandEnds(band, k, low, high);
    return std::make_pair(double(low.x), double(high.x));
  };
  unsigned int from = band.first, to = band.last;
  if (band.monotone) {
    auto firstWhere = [&](unsigned int lo, unsigned int hi, auto&& beyond) {
      while (lo < hi) {
        const unsigned int mid = lo + (hi - lo) / 2;
        if (beyond(ends(mid)))
          hi = mid;
        else
          lo = mid + 1;
      }
      return lo;
    };
    from = firstWhere(band.first, band.last,
                      [&](const auto& e) { return std::max(e.first, e.second) >= x0; });
    to = firstWhere(from, band.last,
                    [&](const auto& e) { return std::min(e.first, e.second) > x1; });
  }
  const std::size_t before = result.edges.size();
  for (unsigned int k = from; k < to; ++k) {
    const auto [lowX, highX] = ends(k);
    const bool down = lowX >= x0 && lowX <= x1;
    const bool across = acrossInView && std::max(lowX, highX) >= x0 && std::min(lowX, highX) <= x1;
    if (down || across) result.edges.push_back(k);
  }
  return result.edges.size() - before;
}

// A band within one pixel row (or its part in one), its edges in one opaque
// colour and at one z: they are horizontal strokes, and what is seen of all
// such bands in that pixel row is the union of their strokes, the row's
// cover, drawn at the end as one stroke per span.
std::size_t FrameCollector::collectLevelBand(const LevelIndex::Band& band, double x0, double x1,
                                             double row, double sFrom, double sTo) {
  if (band.first == band.last) return 0;
  auto found =
      std::find_if(covers.begin(), covers.end(), [&](const Cover& c) { return c.pixelRow == row; });
  if (found == covers.end()) {
    covers.push_back({row, {}});
    found = covers.end() - 1;
  }
  coverScratch.clear();
  const std::size_t spans = spanLevelBand(band, x0, x1, sFrom, sTo);
  if (!coverScratch.empty()) mergeCover(found->spans);
  return spans;
}

// Both in order: the spans that touch become one.
void FrameCollector::mergeCover(std::vector<CoverSpan>& cover) {
  const std::size_t middle = cover.size();
  cover.insert(cover.end(), coverScratch.begin(), coverScratch.end());
  std::inplace_merge(cover.begin(), cover.begin() + std::ptrdiff_t(middle), cover.end(),
                     [](const CoverSpan& a, const CoverSpan& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const CoverSpan& span : cover) {
    CoverSpan* last = kept > 0 ? &cover[kept - 1] : nullptr;
    if (last && span.first <= last->last + 1.0) {
      last->last = std::max(last->last, span.last);
      last->left = std::min(last->left, span.left);
      last->right = std::max(last->right, span.right);
    } else {
      cover[kept++] = span;
    }
  }
  cover.resize(kept);
}

// The band's part from sFrom to sTo of its way up, into coverScratch as
// spans of touching columns: from an edge, the edges run on to the next gap
// that may be wider than a pixel column (narrower ones leave none between
// the edges on both sides), and on past it where the columns still touch.
// A whole band's gaps are those between its edges; a part's, at most the
// wider of those between their lower and their upper ends.
std::size_t FrameCollector::spanLevelBand(const LevelIndex::Band& band, double x0, double x1,
                                          double sFrom, double sTo) {
  const LevelIndex& levels = *index;
  const bool whole = sFrom == 0.0 && sTo == 1.0;
  auto from = [&](unsigned int i) {
    return whole ? double(levels.bandA[i]) : levels.xAt(i, sFrom);
  };
  auto to = [&](unsigned int i) { return whole ? double(levels.bandB[i]) : levels.xAt(i, sTo); };
  auto low = [&](unsigned int i) { return std::min(from(i), to(i)); };
  auto high = [&](unsigned int i) { return std::max(from(i), to(i)); };
  auto column = [&](double x) { return std::floor(std::clamp(x, x0, x1) * m.sx + m.tx); };
  unsigned int k = firstWhere(band.first, band.last, [&](unsigned int i) { return high(i) >= x0; });
  const unsigned int end = firstWhere(k, band.last, [&](unsigned int i) { return low(i) > x1; });
  const float touching = float(0.99 / m.sx);
  const GapIndex& gaps = whole ? levels.bandGaps : levels.bandEndGaps;
  auto gap = [&](std::size_t i) {
    return whole ? levels.bandGap(unsigned(i)) : levels.bandEndGap(unsigned(i));
  };
  std::size_t spans = 0;
  while (k < end) {
    unsigned int last = k;
    double lastColumn = 0.0;
    while (true) {
      last = unsigned(gaps.firstAbove(last, end - 1, touching, gap));
      lastColumn = column(high(last));
      if (last + 1 >= end || column(low(last + 1)) > lastColumn + 1.0) break;
      ++last;
    }
    coverScratch.push_back({column(low(k)), lastColumn, float(low(k)), float(high(last))});
    ++spans;
    k = last + 1;
  }
  return spans;
}

}  // namespace vornis
