/*
 * Thins the edges of one band to roughly one mark per pixel and gathers neighbours into runs.
 * walk() takes a place, which extends the open run or flushes it, then either absorbs a chain of
 * close edges or gallops to the next pixel. These steps share the open run and its last columns;
 * marks is not reset, so an object serves one walk.
 */
#include "BandRunWalk.h"

#include <algorithm>
#include <cmath>

#include "Search.h"

namespace vornis {

BandRunWalk::BandRunWalk(const LevelIndex& index, const LevelIndex::Band& band,
                         unsigned int bandIndex, const AxisMapping& m,
                         const LevelIndex::Crossing& crossing, const Box& box, Frame& frame)
    : index(index),
      band(band),
      m(m),
      crossing(crossing),
      box(box),
      frame(frame),
      level(std::floor(band.low * m.sy + m.ty) == std::floor(band.high * m.sy + m.ty)),
      shortest(level ? 2 : 3),
      chains(!level && index.edges.colour.isUniform() && index.edges.colour.uniform().a == 255) {
  const double yBottom = std::max(box.y0, double(band.low));
  const double yTop = std::min(box.y1, double(band.high));
  pixelsHigh = (yTop - yBottom) * m.sy;
  // The stroke lies on the centre of the pixel row: with sy 2, ty 0 and a band from 3.1 to 3.4,
  // row 6 gives 3.25.
  const float strokeY =
      level ? float((std::floor(band.low * m.sy + m.ty) + 0.5 - m.ty) / m.sy) : NO_STROKE;
  run = Frame::Run{bandIndex, 0, 0, 0.f, 0.f, strokeY};
}

double BandRunWalk::entry(unsigned int i) const {
  const double xa = bottom(i), xt = top(i);
  if (xa >= box.x0 && xa <= box.x1) return (xa - box.x0) * m.sx;
  const double side = xa < box.x0 ? box.x0 : box.x1;
  // Share of the height climbed before the side is reached: from -5 to 5 with x0 at 0, t is 0.5,
  // so 20 pixels of height give entry -10.
  const double t = xt != xa ? std::clamp((side - xa) / (xt - xa), 0.0, 1.0) : 1.0;
  const double up = t * pixelsHigh;
  return xa < box.x0 ? -up : (box.x1 - box.x0) * m.sx + up;
}

std::size_t BandRunWalk::walk() {
  unsigned int k = crossing.first;
  const unsigned int end = crossing.end;
  while (k < end) {
    take(k);
    const unsigned int j = chainFrom(k, end);
    if (j > k) {
      // A chain needs one opaque colour, so take() has left a run open here; chained edges
      // lengthen it but do not count as marks.
      runLength += j - k;
      run.last = j;
      lastBottom = std::floor(entry(j));
      lastTop = column(top(j));
      k = j + 1;
      continue;
    }
    k = nextPixel(k, end);
  }
  flush();
  return marks;
}

void BandRunWalk::take(unsigned int i) {
  ++marks;
  const Color& colour = index.bandColour(i);
  const float left = std::min(index.bandA[i], index.bandB[i]);
  const float right = std::max(index.bandA[i], index.bandB[i]);
  const double columnBottom = level ? column(left) : std::floor(entry(i));
  const double columnTop = level ? column(right) : column(top(i));
  if (joins(colour, columnBottom, columnTop)) {
    run.last = i;
    ++runLength;
    // Level marks may nest, so the run keeps its widest extent; returning early stops this mark's
    // columns from overwriting it.
    if (level) {
      run.left = std::min(run.left, left);
      run.right = std::max(run.right, right);
      lastBottom = std::min(lastBottom, columnBottom);
      lastTop = std::max(lastTop, columnTop);
      return;
    }
  } else {
    flush();
    // Only opaque edges: translucent ones show how many overlap.
    if (colour.a == 255)
      start(i, colour, left, right);
    else
      frame.edges.push_back(i);
  }
  lastBottom = columnBottom;
  lastTop = columnTop;
}

bool BandRunWalk::joins(const Color& colour, double columnBottom, double columnTop) const {
  if (runLength == 0 || !(colour == *runColour)) return false;
  // A run over columns 10 to 14 accepts a mark starting at 15, but not one starting at 16.
  if (level) return columnBottom <= lastTop + 1.0 && columnTop >= lastBottom - 1.0;
  return std::fabs(columnBottom - lastBottom) <= 1.0 && std::fabs(columnTop - lastTop) <= 1.0;
}

void BandRunWalk::start(unsigned int i, const Color& colour, float left, float right) {
  runColour = &colour;
  run.first = run.last = i;
  run.left = left;
  run.right = right;
  runLength = 1;
}

void BandRunWalk::flush() {
  if (runLength >= shortest) {
    frame.runs.push_back(run);
  } else if (runLength > 0) {
    frame.edges.push_back(run.first);
    // As shortest is at most 3, a run that falls short has one or two marks, and first and last
    // name them all.
    if (runLength == 2) frame.edges.push_back(run.last);
  }
  runLength = 0;
}

unsigned int BandRunWalk::chainFrom(unsigned int k, unsigned int end) const {
  if (!chains) return k;
  const float touching = float(0.99 / m.sx);
  auto endGap = [this](std::size_t i) { return index.bandEndGap(unsigned(i)); };
  return unsigned(index.bandEndGaps.firstAbove(k, end - 1, touching, endGap));
}

unsigned int BandRunWalk::nextPixel(unsigned int k, unsigned int end) const {
  const double nextEntry = std::floor(entry(k)) + 1.0;
  // The next column's left border in world x: with sx 2 and tx 0, a top at 3.2 is in column 6, so
  // the border is 3.5.
  const double nextTop = (std::floor(top(k) * m.sx + m.tx) + 1.0 - m.tx) / m.sx;
  return gallop(k + 1, end,
                [&](unsigned int i) { return entry(i) >= nextEntry || top(i) >= nextTop; });
}

}  // namespace vornis
