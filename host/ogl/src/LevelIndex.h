#pragma once
// The renderer's index of a drawing: its nodes in rows of equal y (a tree
// laid out top-down has one row per level), each in x order, and its
// straight edges in bands between two rows, each in x order of its lower
// and then its upper end; gap indexes over both. Plain data, no GL: built
// by LevelIndexBuilder from a graph, or by hand in tests, and read by the
// frame collector, the mark buffers, the label candidates and the picker.
//
// Cost: the build is linear in the elements (a counting pass by row, a sort
// only of rows whose nodes are not listed in x order); a query is a binary
// search plus the elements it returns. Invalidated as a whole by a rebuild;
// a colour change patches nodes.fill, nodes.border or edges.colour alone.
#include <vornis/BoundingBox.h>
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "EdgeArrays.h"
#include "GapIndex.h"
#include "NodeArrays.h"

namespace vornis {

struct LevelIndex {
  /// A row: nodes of one y, places [first, last) of rowOrder and rowX.
  struct Row {
    float y;
    unsigned int first, last;
    float reachW, reachH;  // largest half extents of its nodes
  };
  /// A band: the straight edges between the rows at low and high, places
  /// [first, last) of bandOrder, bandA and bandB.
  struct Band {
    float low, high;
    unsigned int first, last;
    bool monotone;  // both ends in x order: ranges by binary search
  };

  NodeArrays nodes;
  EdgeArrays edges;
  BoundingBox box;  // of the nodes (with sizes and rotations) and bends

  // Rows: slots ordered by (y, x), their x, and the rows in y order.
  std::vector<unsigned int> rowOrder;
  std::vector<float> rowX;
  std::vector<Row> rows;
  float maxReachW = 0.f, maxReachH = 0.f;
  GapIndex rowGaps;  // between neighbours of a row (rowX)

  // Bands: edge places ordered by band, their lower end's x (bandA) and
  // upper end's x (bandB), and the bands by (low, high).
  std::vector<unsigned int> bandOrder;
  std::vector<float> bandA, bandB;
  std::vector<Band> bands;
  float maxBandSpan = 0.f;
  GapIndex bandGaps;     // bandGap
  GapIndex bandEndGaps;  // bandEndGap

  void clear();
  std::size_t memoryBytes() const;

  /// The gap in x between the edges at band places k and k + 1.
  float bandGap(unsigned int k) const {
    return std::min(bandA[k + 1], bandB[k + 1]) - std::max(bandA[k], bandB[k]);
  }
  /// The wider of the gaps between their lower and between their upper
  /// ends, which no part of the two edges between the same heights exceeds.
  float bandEndGap(unsigned int k) const {
    return std::max(std::fabs(bandA[k + 1] - bandA[k]), std::fabs(bandB[k + 1] - bandB[k]));
  }
  /// The colour of the edge at band place k.
  const Color& bandColour(unsigned int k) const {
    return edges.colour.isUniform() ? edges.colour.uniform() : edges.colour[bandOrder[k]];
  }
  /// The centre of the node at row place k of row.
  Coord rowCentre(const Row& row, unsigned int k) const {
    return Coord(rowX[k], row.y, nodes.flat ? nodes.flatZ : nodes.centre[rowOrder[k]].z);
  }
  /// The lower and upper end of a straight edge (a level edge from left to
  /// right), from the node centres.
  void lowHigh(unsigned int place, const Coord*& low, const Coord*& high) const {
    const Coord* a = &nodes.centre[edges.from(place)];
    const Coord* b = &nodes.centre[edges.to(place)];
    if (a->y > b->y || (a->y == b->y && a->x > b->x)) std::swap(a, b);
    low = a;
    high = b;
  }
  /// The two ends of the straight edge at band place k, the lower first (a
  /// flat drawing's from the band alone).
  void bandEnds(const Band& band, unsigned int k, Coord& low, Coord& high) const {
    if (nodes.flat) {
      low = Coord(bandA[k], band.low, nodes.flatZ);
      high = Coord(bandB[k], band.high, nodes.flatZ);
      return;
    }
    const Coord *a, *b;
    lowHigh(bandOrder[k], a, b);
    low = *a;
    high = *b;
  }

  /// The first row at or above y.
  std::vector<Row>::const_iterator firstRowFrom(double y) const {
    return std::lower_bound(rows.begin(), rows.end(), y,
                            [](const Row& r, double v) { return double(r.y) < v; });
  }
  /// The first row place of row at or right of x.
  unsigned int firstInRow(const Row& row, float x) const {
    return unsigned(std::lower_bound(rowX.begin() + row.first, rowX.begin() + row.last, x) -
                    rowX.begin());
  }
  /// The first band whose lower row is at or above y.
  std::vector<Band>::const_iterator firstBandFrom(double y) const {
    return std::lower_bound(bands.begin(), bands.end(), y,
                            [](const Band& b, double v) { return double(b.low) < v; });
  }

  /// Where the edges of a band cross the bottom (y0) and the top (y1) of a
  /// box, as fractions of their way up, and the places [first, end) of
  /// those whose part between the two crosses [x0, x1] (for a band not in
  /// x order, every place: test each with crosses()).
  struct Crossing {
    double s0 = 0.0, s1 = 1.0;
    unsigned int first = 0, end = 0;
    bool empty() const { return first >= end; }
  };
  Crossing crossing(const Band& band, double x0, double x1, double y0, double y1) const;
  /// The window-free x of the edge at band place k at the fraction s of its way up.
  double xAt(unsigned int k, double s) const {
    return double(bandA[k]) + (double(bandB[k]) - double(bandA[k])) * s;
  }
  /// Whether the edge at band place k crosses [x0, x1] between the fractions of c.
  bool crosses(const Crossing& c, unsigned int k, double x0, double x1) const {
    const double b = xAt(k, c.s0), t = xAt(k, c.s1);
    return std::max(b, t) >= x0 && std::min(b, t) <= x1;
  }
};

}  // namespace vornis
