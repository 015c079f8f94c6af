#pragma once
// What the frame collector found visible for one frame, in level index
// places: the input of the mark buffers. Capacity is kept between frames.
#include <cstddef>
#include <vector>

#include "MarkPixels.h"

namespace vornis {

struct Frame {
  /// The marks of one row (band): they end at end in nodes (edges).
  struct Span {
    unsigned int group, end;
  };
  /// Band places first to last drawn as the area between their edges, or
  /// (in a band within one pixel row, y not NO_STROKE) as a stroke from
  /// left to right at y.
  struct Run {
    unsigned int band, first, last;
    float left, right, y;
  };
  /// A horizontal stroke from left to right at y (a pixel row's cover).
  struct Stroke {
    float left, right, y;
  };

  /// Drawing all (a camera that is not axis-aligned): nodes holds slots and
  /// edges band places, every one. Else nodes holds row places by row
  /// (nodeRows) and edges band places by band (edgeBands).
  bool bySlot = false;
  std::vector<unsigned int> nodes, edges;
  std::vector<Span> nodeRows, edgeBands;
  std::vector<Run> runs;
  std::vector<Stroke> strokes;
  /// The pixels covered by tiny marks of rows gathered whole, in the usual fill.
  std::vector<MarkSpan> markSpans;
  std::size_t rowSpans = 0;   // how many of markSpans
  std::size_t edgeMarks = 0;  // band places taken, as single marks or in runs and covers
  std::size_t looseEdges = 0;
  /// Whether edges are drawn (then the bent ones all, in no band).
  bool withEdges = false;

  void clear() {
    bySlot = false;
    nodes.clear();
    edges.clear();
    nodeRows.clear();
    edgeBands.clear();
    runs.clear();
    strokes.clear();
    markSpans.clear();
    rowSpans = 0;
    edgeMarks = looseEdges = 0;
    withEdges = false;
  }
  std::size_t nodeMarks() const { return nodes.size() + rowSpans; }
  std::size_t allEdgeMarks() const { return edgeMarks + looseEdges; }
};

}  // namespace vornis
