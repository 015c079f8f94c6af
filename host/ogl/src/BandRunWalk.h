#pragma once
// The marks of one band (in x order) that crosses the view: one edge per
// pixel of where the edges enter the view (along its left side downwards,
// its bottom, its right side upwards) and of their crossing of its top, so
// that a fan of edges from one node is one line per pixel of the view's
// outline, not one per edge. Consecutive marks whose entries and top
// crossings are each at most a pixel apart leave no pixel between them
// uncovered: from three on they are a run, drawn as the area they cover.
// In a band within one pixel row, marks whose columns touch are a run
// drawn as one stroke.
#include <vornis/Color.h>
#include <vornis/internal/WindowMapping.h>
#include <cstddef>

#include "Frame.h"
#include "LevelIndex.h"

namespace vornis {

class BandRunWalk {
 public:
  /// The world box in view (with a pick tolerance or a line's width).
  struct Box {
    double x0, x1, y0, y1;
  };

  BandRunWalk(const LevelIndex& index, const LevelIndex::Band& band, unsigned int bandIndex,
              const AxisMapping& m, const LevelIndex::Crossing& crossing, const Box& box,
              Frame& frame);
  /// Walks the crossing places into the frame's edges (single marks) and
  /// runs; returns the places taken as marks.
  std::size_t walk();

 private:
  /// Where the edge at place i enters the view, in pixels along its outline.
  double entry(unsigned int i) const;
  double top(unsigned int i) const { return index.xAt(i, crossing.s1); }
  double bottom(unsigned int i) const { return index.xAt(i, crossing.s0); }
  double column(double x) const { return std::floor(x * m.sx + m.tx); }
  /// Takes the edge at place i: it joins the open run or starts another.
  void take(unsigned int i);
  bool joins(const Color& colour, double columnBottom, double columnTop) const;
  void start(unsigned int i, const Color& colour, float left, float right);
  /// Ends the open run: a run from shortest marks on, else single marks.
  void flush();
  /// In one opaque colour, the edges up to the next gap between ends wider
  /// than a pixel join the run at once; returns the last place taken.
  unsigned int chainFrom(unsigned int k, unsigned int end) const;
  /// The next place that may fall into another pixel than k's.
  unsigned int nextPixel(unsigned int k, unsigned int end) const;

  const LevelIndex& index;
  const LevelIndex::Band& band;
  const AxisMapping& m;
  const LevelIndex::Crossing crossing;
  const Box box;
  Frame& frame;
  const bool level;  // the band lies within one pixel row
  const unsigned int shortest;
  const bool chains;
  double pixelsHigh;  // of the band's part in view
  const Color* runColour = nullptr;
  Frame::Run run;
  unsigned int runLength = 0;
  double lastBottom = 0.0, lastTop = 0.0;  // columns: of the last mark, or the run's ends
  std::size_t marks = 0;
};

}  // namespace vornis
