#pragma once
// Picking in the level index, on the CPU, in window coordinates: nodes
// first, the last drawn (highest slot) on top, within a pixel of their box;
// then edges within a few pixels. Through an axis-aligned camera only the
// rows and bands near the point are searched (logarithmic in the index,
// linear in the elements near the point); otherwise every element.
// Needs no GL context.
#include <vornis/internal/WindowMapping.h>

#include "LevelIndex.h"

namespace vornis {

class GraphPicker {
 public:
  /// The tolerances around nodes and edges, in pixels.
  static constexpr float NODE_TOLERANCE = 1.f;
  static constexpr float EDGE_TOLERANCE = 3.f;

  GraphPicker(const LevelIndex& index, const WindowMapping& mapping)
      : index(index), mapping(mapping), m(mapping.axes()) {}
  /// The id of the topmost node at window point (x, y), if any.
  bool pickNode(float x, float y, unsigned int& id) const;
  /// The id of the topmost edge near window point (x, y), if any.
  bool pickEdge(float x, float y, unsigned int& id) const;

 private:
  /// Whether the node at row place k lies under (x, y).
  bool hitsNode(const LevelIndex::Row& row, unsigned int k, float x, float y) const;
  bool nearSegment(const Coord& a, const Coord& b, float x, float y) const;
  bool nearBentEdge(unsigned int place, float x, float y) const;

  const LevelIndex& index;
  const WindowMapping& mapping;
  const AxisMapping& m;
};

}  // namespace vornis
