#pragma once
// What the renderer keeps of each drawn edge, in list order ("places").
#include <vornis/Coord.h>
#include <cstddef>
#include <vector>
#include "UniformColors.h"

#include "IdIndex.h"

namespace vornis {

struct EdgeArrays {
  unsigned int count = 0;
  /// The slots of the two ends, 2 per edge; kept after the build only where
  /// the bands do not give them (bent edges, a drawing not at one z).
  std::vector<unsigned int> ends;
  UniformColors colour;
  IdIndex ids;
  /// Bends of edge i: bendPoints[bendFirst[i], bendFirst[i + 1]); both
  /// empty when no edge bends.
  std::vector<unsigned int> bendFirst;
  std::vector<Coord> bendPoints;
  /// The places of the bent edges ("loose": always scanned, in no band).
  std::vector<unsigned int> loose;

  void clear();
  std::size_t memoryBytes() const;
  unsigned int from(unsigned int place) const { return ends[2 * std::size_t(place)]; }
  unsigned int to(unsigned int place) const { return ends[2 * std::size_t(place) + 1]; }
  bool isBent(unsigned int place) const {
    return !bendFirst.empty() && bendFirst[place + 1] > bendFirst[place];
  }
};

}  // namespace vornis
