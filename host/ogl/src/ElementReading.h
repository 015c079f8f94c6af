#pragma once
// Reading a graph's elements and their property values for the renderer's
// build: property stores read without a lookup where constant or dense,
// large lists read in parts side by side.
#include <vornis/Coord.h>
#include <vornis/Edge.h>
#include <vornis/Graph.h>
#include <vornis/Node.h>
#include <vornis/Size.h>
#include <vornis/detail/ValueStore.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "IdIndex.h"

namespace vornis {

/// From this many nodes on, independent parts of the build run side by
/// side, and the nodes are read in this many parts.
constexpr unsigned int SIDE_BY_SIDE_NODES = 50000;
constexpr std::size_t SIDE_BY_SIDE_PARTS = 4;

inline bool finite(const Vec3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads the values of many elements from a property's store: nothing per
// element where the store holds no value of its own (a property left at its
// default), the dense array where it is dense, a lookup otherwise.
template <typename T>
class StoreReader {
 public:
  /// Without a store, every element reads absent.
  StoreReader(const ValueStore<T>* store, T absent) : store(store), absent(std::move(absent)) {
    if (store) {
      values = store->denseData();
      count = store->denseSize();
      constant = !store->isDense() && store->storedCount() == 0;
    }
  }
  /// Whether every element reads the same value, value().
  bool isConstant() const { return constant; }
  const T& value() const { return store ? store->getDefault() : absent; }
  const T& operator()(unsigned int id) const {
    if (constant) return value();
    if (values) return id < count ? values[id].value : value();
    return store->get(id);
  }

 private:
  const ValueStore<T>* store;
  T absent;
  const Slot<T>* values = nullptr;
  std::size_t count = 0;
  bool constant = true;
};

template <typename P>
auto nodeReader(const P* property, const typename P::NodeValueType& absent) {
  return StoreReader<typename P::NodeValueType>(property ? &property->nodeStore() : nullptr,
                                                absent);
}

template <typename P>
auto edgeReader(const P* property, const typename P::EdgeValueType& absent) {
  return StoreReader<typename P::EdgeValueType>(property ? &property->edgeStore() : nullptr,
                                                absent);
}

// What readDrawnNodes found in a range of nodes.
struct DrawnNodes {
  std::size_t count = 0;
  Coord low, high;  // the extent of their centres
};

// The nodes of listed[0, count) that are drawn (valid, held, with a finite
// position, size and rotation): their ids and centres to ids and centres,
// in order.
template <typename Held, typename Position, typename Size, typename Rotation>
DrawnNodes readDrawnNodes(const node* listed, std::size_t count, Held held,
                          const Position& position, const Size& size, const Rotation& rotation,
                          unsigned int* ids, Coord* centres) {
  const float inf = std::numeric_limits<float>::infinity();
  float lowX = inf, lowY = inf, lowZ = inf, highX = -inf, highY = -inf, highZ = -inf;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const node n = listed[i];
    if (!n.isValid() || !held(n)) continue;
    const Coord& centre = position(n.id);
    if (!finite(centre) || (!size.isConstant() && !finite(size(n.id))) ||
        (!rotation.isConstant() && !std::isfinite(rotation(n.id))))
      continue;
    ids[kept] = n.id;
    centres[kept++] = centre;
    lowX = std::min(lowX, centre.x), highX = std::max(highX, centre.x);
    lowY = std::min(lowY, centre.y), highY = std::max(highY, centre.y);
    lowZ = std::min(lowZ, centre.z), highZ = std::max(highZ, centre.z);
  }
  return {kept, Coord(lowX, lowY, lowZ), Coord(highX, highY, highZ)};
}

// Calls read(first, count) on parts of [0, total), about equal and in
// order: the first here, the others on threads of their own (one part only
// when parts is 1). Then join(first, result) for each part, in order.
template <typename Read, typename Join>
void inParts(std::size_t total, std::size_t parts, Read read, Join join) {
  const std::size_t step = std::max<std::size_t>(1, (total + parts - 1) / parts);
  std::vector<std::future<decltype(read(0, 0))>> later;
  for (std::size_t first = step; first < total; first += step)
    later.push_back(std::async(std::launch::async, read, first, std::min(step, total - first)));
  join(0, read(0, std::min(step, total)));
  std::size_t first = step;
  for (auto& result : later) {
    join(first, result.get());
    first += step;
  }
}

// readDrawnNodes over the whole list. Those of a root graph, which holds
// what it lists, are read in parts side by side when they are many: the
// parts write to their own places, and close up after a part that dropped
// nodes. Those of other graphs are asked whether they are held, one by one.
template <typename Position, typename Size, typename Rotation>
DrawnNodes readAllDrawnNodes(const std::vector<node>& list, const Graph* graph, const Graph* root,
                             const Position& position, const Size& size, const Rotation& rotation,
                             std::vector<unsigned int>& ids, std::vector<Coord>& centres) {
  if (graph != root) {
    auto held = [graph, root](node n) { return root->isElement(n) && graph->isElement(n); };
    return readDrawnNodes(list.data(), list.size(), held, position, size, rotation, ids.data(),
                          centres.data());
  }
  auto all = [](node) { return true; };
  auto read = [&](std::size_t first, std::size_t count) {
    return readDrawnNodes(list.data() + first, count, all, position, size, rotation,
                          ids.data() + first, centres.data() + first);
  };
  DrawnNodes drawn;
  auto join = [&](std::size_t first, const DrawnNodes& part) {
    if (first == 0) {
      drawn = part;
      return;
    }
    if (drawn.count != first) {
      std::copy_n(ids.begin() + first, part.count, ids.begin() + drawn.count);
      std::copy_n(centres.begin() + first, part.count, centres.begin() + drawn.count);
    }
    drawn.count += part.count;
    drawn.low = Coord(std::min(drawn.low.x, part.low.x), std::min(drawn.low.y, part.low.y),
                      std::min(drawn.low.z, part.low.z));
    drawn.high = Coord(std::max(drawn.high.x, part.high.x), std::max(drawn.high.y, part.high.y),
                       std::max(drawn.high.z, part.high.z));
  };
  inParts(list.size(), list.size() >= SIDE_BY_SIDE_NODES ? SIDE_BY_SIDE_PARTS : 1, read, join);
  return drawn;
}

// The edges of listed[0, count) whose ends are drawn nodes (slotOf gives
// their slots): the slots of their two ends to ends and their ids to ids, in
// order; returns how many. The ends are asked for a block at a time.
template <typename SlotOf>
std::size_t readDrawnEdges(const edge* listed, std::size_t count, const Graph& graph, SlotOf slotOf,
                           unsigned int* ends, unsigned int* ids) {
  constexpr std::size_t BLOCK = 1024;
  edge valid[BLOCK];
  std::pair<node, node> pairs[BLOCK];
  std::size_t kept = 0;
  for (std::size_t first = 0; first < count; first += BLOCK) {
    std::size_t n = 0;
    for (std::size_t i = first; i < std::min(first + BLOCK, count); ++i)
      if (listed[i].isValid()) valid[n++] = listed[i];
    graph.endsOf(valid, n, pairs);
    for (std::size_t j = 0; j < n; ++j) {
      const unsigned int from = slotOf(pairs[j].first.id), to = slotOf(pairs[j].second.id);
      if (from == node::INVALID_ID || to == node::INVALID_ID) continue;
      ends[2 * kept] = from;
      ends[2 * kept + 1] = to;
      ids[kept++] = valid[j].id;
    }
  }
  return kept;
}

}  // namespace vornis
