#pragma once
// What a frame draws at screen resolution, from the level index alone (it
// never reads the graph): the rows and bands in view by binary search, one
// node mark per pixel column of a pixel row, one edge mark per pixel of
// where a band's edges enter the view, runs of touching marks as one area,
// rows of alike tiny marks and bands within a pixel row as spans found by
// their wide gaps (GapIndex).
//
// Cost per frame: logarithmic in the index, linear in the marks; no
// allocation once the capacities have grown (they are kept).
#include <vornis/Viewport.h>
#include <vornis/internal/WindowMapping.h>
#include <cstddef>
#include <vector>

#include "Frame.h"
#include "LevelIndex.h"

namespace vornis {

class FrameCollector {
 public:
  /// Collects what index shows through the axis-aligned mapping m in
  /// viewport vp: its nodes, its edges, or both. With elbows, an edge is
  /// taken where its elbow (across at its upper end's height, then down to
  /// its lower end) is in view, each edge of a band for itself (no runs):
  /// in x order, by binary search, as many as are in view.
  void collect(const LevelIndex& index, const AxisMapping& m, const Viewport& vp, bool nodes,
               bool edges, bool elbows = false);
  /// Collects every element (for a camera that is not axis-aligned).
  void collectAll(const LevelIndex& index, bool nodes, bool edges);
  /// The last collected frame (valid until the next collect or index change).
  const Frame& frame() const { return result; }

 private:
  /// What one pixel row of bands within a pixel row covers: spans of pixel
  /// columns [first, last] (apart, in order) and their world x extent.
  struct CoverSpan {
    double first, last;
    float left, right;
  };
  struct Cover {
    double pixelRow;
    std::vector<CoverSpan> spans;
  };

  void collectNodes(const Viewport& vp);
  /// Whether every node is one tiny mark alike at this zoom (one size, one
  /// opaque colour and border, flat, none turned).
  bool marksAlike() const;
  /// Such a row, as spans into result.markSpans; returns their count.
  std::size_t gatherRow(const LevelIndex::Row& row);
  /// Marks of a row at most one per pixel column of its pixel row.
  void collectRowColumns(const LevelIndex::Row& row, const Viewport& vp, double markW);
  void collectEdges();
  /// The marks of a band crossing the box, as places, runs and covers;
  /// returns the places taken.
  std::size_t collectBand(const LevelIndex::Band& band, double x0, double x1, double y0, double y1);
  /// The edges of a band whose elbows cross the box, as places.
  std::size_t collectElbowBand(const LevelIndex::Band& band, double x0, double x1, double y0,
                               double y1);
  std::size_t collectLevelBand(const LevelIndex::Band& band, double x0, double x1, double pixelRow,
                               double sFrom, double sTo);
  std::size_t spanLevelBand(const LevelIndex::Band& band, double x0, double x1, double sFrom,
                            double sTo);
  /// Merges coverScratch into the cover of a pixel row.
  void mergeCover(std::vector<CoverSpan>& cover);

  const LevelIndex* index = nullptr;  // during a collect
  bool elbows = false;                // of the frame being collected
  AxisMapping m;
  Frame result;
  std::vector<unsigned int> columnStamp;
  unsigned int stamp = 0;
  long pixelRow = 0;
  std::vector<Cover> covers;
  std::vector<CoverSpan> coverScratch;
};

}  // namespace vornis
