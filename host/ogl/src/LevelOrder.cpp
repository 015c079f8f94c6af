/*
 * Sorts the nodes into rows and the straight edges into bands, leaving in the index the orders
 * found and, beside them, the x coordinates in that order. Both functions first try groupedOrder
 * with a group key and a key within the group; where it returns false they sort everything at once
 * and cut the groups themselves. Coordinates go through the sorts as the integers of orderedBits
 * and come back by fromOrderedBits. The gap indexes come last, since they read the finished
 * arrays. nodes.centre must still be filled when either function runs.
 */
#include "LevelOrder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "GroupedOrder.h"
#include "LevelIndex.h"

namespace vornis {

void buildRows(LevelIndex& index) {
  const NodeArrays& nodes = index.nodes;
  const std::vector<Coord>& centre = nodes.centre;
  const unsigned int count = unsigned(centre.size());
  // With no sizes or rotations kept per node, uniformHalf is the reach of each row and the nodes
  // need no second visit.
  const bool sameReach = nodes.half.empty() && nodes.rotation.empty();
  index.rowX.resize(count);
  // The low 32 bits hold x in both sorts below, whether the key is x alone or y and x packed
  // together, so one emitter serves both.
  auto emitX = [&index](unsigned int k, unsigned int, std::uint64_t x) {
    index.rowX[k] = fromOrderedBits(std::uint32_t(x));
  };
  std::vector<OrderGroup> groups;
  // Rows by y, each in x order (nodes of equal centre in slot order).
  const bool layered = groupedOrder(
      count, MAX_ROWS, [&](unsigned int i) { return orderedBits(centre[i].y); },
      [&](unsigned int i) { return orderedBits(centre[i].x); }, emitX, index.rowOrder, groups);
  if (!layered) {
    // Not layered: one sort of (y, x) pairs.
    groupedOrder(
        count, 1, [](unsigned int) { return 0u; },
        [&](unsigned int i) {
          // With y in the high half, x decides only between equal y.
          return std::uint64_t(orderedBits(centre[i].y)) << 32 | orderedBits(centre[i].x);
        },
        emitX, index.rowOrder, groups);
    groups.clear();
    const std::vector<unsigned int>& order = index.rowOrder;
    // A row ends where the next y differs: sorted y of 1, 1, 2 give the ends 2 and 3. Testing for
    // the last place first keeps order[k + 1] in range and closes the last row.
    for (unsigned int k = 0; k < count; ++k)
      if (k + 1 == count || centre[order[k + 1]].y != centre[order[k]].y)
        groups.push_back({orderedBits(centre[order[k]].y), k + 1});
  }
  index.rows.reserve(groups.size());
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    LevelIndex::Row row{fromOrderedBits(std::uint32_t(g.value)), first, g.end, nodes.uniformHalf[0],
                        nodes.uniformHalf[1]};
    if (!sameReach) {
      // Starts from zero so that the maxima come from this row's own nodes.
      row.reachW = row.reachH = 0.f;
      for (unsigned int k = first; k < g.end; ++k) {
        float w, h;
        nodes.reach(index.rowOrder[k], w, h);
        row.reachW = std::max(row.reachW, w);
        row.reachH = std::max(row.reachH, h);
      }
    }
    index.maxReachW = std::max(index.maxReachW, row.reachW);
    index.maxReachH = std::max(index.maxReachH, row.reachH);
    index.rows.push_back(row);
    first = g.end;
  }
  const std::vector<float>& rowX = index.rowX;
  index.rowGaps.build(rowX.size(), [&rowX](std::size_t k) { return rowX[k + 1] - rowX[k]; });
}

void buildBands(LevelIndex& index) {
  EdgeArrays& edges = index.edges;
  const unsigned int count = edges.count;
  std::vector<unsigned int> straight;  // places of the straight edges, where some are bent
  if (!edges.bendFirst.empty()) {
    for (unsigned int i = 0; i < count; ++i)
      (edges.isBent(i) ? edges.loose : straight).push_back(i);
  }
  const bool allStraight = edges.bendFirst.empty();
  const unsigned int bandCount = allStraight ? count : unsigned(straight.size());
  // The sort numbers the straight edges without holes; this leads back to the edge's place. With
  // edge 1 of 0 to 3 bent, straight is {0, 2, 3} and j = 1 means edge 2.
  auto edgeAt = [&](unsigned int j) { return allStraight ? j : straight[j]; };
  std::vector<float>& bandA = index.bandA;
  std::vector<float>& bandB = index.bandB;
  bandA.resize(bandCount);
  bandB.resize(bandCount);
  auto ends = [&](unsigned int j) {
    const Coord *low, *high;
    index.lowHigh(edgeAt(j), low, high);
    return std::make_pair(low, high);
  };
  auto emit = [&](unsigned int k, unsigned int, std::uint64_t x) {
    bandA[k] = fromOrderedBits(std::uint32_t(x >> 32));
    bandB[k] = fromOrderedBits(std::uint32_t(x));
  };
  // Bands by the y of their two ends, each by the x of the lower end, then
  // of the upper end (edges alike in place order). The ends' centres are
  // read at random: those of a few edges ahead are fetched early.
  constexpr unsigned int AHEAD = 16;
  std::vector<OrderGroup> groups;
  const bool layered = groupedOrder(
      bandCount, MAX_BANDS,
      [&](unsigned int j) {
        if (j + AHEAD < bandCount) {
          const unsigned int ahead = edgeAt(j + AHEAD);
          __builtin_prefetch(&index.nodes.centre[edges.from(ahead)]);
          __builtin_prefetch(&index.nodes.centre[edges.to(ahead)]);
        }
        auto e = ends(j);
        // Lower end's y in the high half, upper end's in the low half: a band is one such pair.
        return std::uint64_t(orderedBits(e.first->y)) << 32 | orderedBits(e.second->y);
      },
      [&](unsigned int j) {
        auto e = ends(j);
        return std::uint64_t(orderedBits(e.first->x)) << 32 | orderedBits(e.second->x);
      },
      emit, index.bandOrder, groups);
  std::vector<unsigned int>& order = index.bandOrder;
  if (!layered) {
    // Not layered: bands of few edges each, one comparison sort.
    order.resize(bandCount);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](unsigned int i, unsigned int j) {
      auto a = ends(i), b = ends(j);
      if (a.first->y != b.first->y) return a.first->y < b.first->y;
      if (a.second->y != b.second->y) return a.second->y < b.second->y;
      if (a.first->x != b.first->x) return a.first->x < b.first->x;
      if (a.second->x != b.second->x) return a.second->x < b.second->x;
      // std::sort does not keep equal elements in order, so the place has to break the tie.
      return i < j;
    });
    groups.clear();
    for (unsigned int k = 0; k < bandCount; ++k) {
      auto e = ends(order[k]);
      bandA[k] = e.first->x;
      bandB[k] = e.second->x;
      std::uint64_t key = std::uint64_t(orderedBits(e.first->y)) << 32 | orderedBits(e.second->y);
      // Equal keys are neighbours after the sort, so a band either grows by one or a new one
      // starts.
      if (groups.empty() || groups.back().value != key)
        groups.push_back({key, k + 1});
      else
        groups.back().end = k + 1;
    }
  }
  // Until here order holds positions among the straight edges, which is what ends() expects; only
  // now may they become edge places.
  if (!allStraight)
    for (unsigned int& k : order) k = straight[k];
  // Frees the memory early; where some edges are bent, edgeAt must not be called after this.
  std::vector<unsigned int>().swap(straight);
  index.bands.reserve(groups.size());
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    LevelIndex::Band band{fromOrderedBits(std::uint32_t(g.value >> 32)),
                          fromOrderedBits(std::uint32_t(g.value)), first, g.end, true};
    // The lower ends already rise in x. The band is monotone if the upper ends never fall either:
    // 1, 3, 3 keeps it, 1, 3, 2 does not.
    for (unsigned int k = first + 1; k < g.end && band.monotone; ++k)
      if (bandB[k] < bandB[k - 1]) band.monotone = false;
    index.maxBandSpan = std::max(index.maxBandSpan, band.high - band.low);
    index.bands.push_back(band);
    first = g.end;
  }
  index.bandGaps.build(bandA.size(),
                       [&index](std::size_t k) { return index.bandGap(unsigned(k)); });
  index.bandEndGaps.build(bandA.size(),
                          [&index](std::size_t k) { return index.bandEndGap(unsigned(k)); });
}

}  // namespace vornis
