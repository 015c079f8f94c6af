#pragma once
#include <vornis/Node.h>
#include <vector>

namespace vornis {

/// The elements of a sub-graph: membership by root id (a position table
/// over the root's ids) and the sub-graph's own order. Removal leaves a
/// hole in the order, so it is O(1) and keeps the order of the others; the
/// order is compacted when holes outnumber the elements.
template <typename T>
class ElementSet {
 public:
  bool contains(T x) const { return x.id < position.size() && position[x.id] != node::INVALID_ID; }
  unsigned int size() const { return count; }

  /// Adds x at the end; false when it was there already.
  bool add(T x) {
    if (!x.isValid() || contains(x)) return false;
    if (x.id >= position.size()) position.resize(std::size_t(x.id) + 1, node::INVALID_ID);
    position[x.id] = static_cast<unsigned int>(order.size());
    order.push_back(x);
    ++count;
    return true;
  }

  bool remove(T x) {
    if (!contains(x)) return false;
    order[position[x.id]] = T();
    position[x.id] = node::INVALID_ID;
    --count;
    if (order.size() > 32 && order.size() > 2 * std::size_t(count)) compact();
    return true;
  }

  /// The order with holes (invalid entries) to skip.
  const std::vector<T>& slots() const { return order; }

  /// The first element at or after slot index i; sets i to its slot.
  bool nextFrom(std::size_t& i) const {
    while (i < order.size() && !order[i].isValid()) ++i;
    return i < order.size();
  }

 private:
  void compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (!order[i].isValid()) continue;
      position[order[i].id] = static_cast<unsigned int>(kept);
      order[kept++] = order[i];
    }
    order.resize(kept);
  }

  std::vector<T> order;
  std::vector<unsigned int> position;
  unsigned int count = 0;
};

}  // namespace vornis
