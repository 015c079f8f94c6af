#pragma once
// The places of a graph's elements in the renderer's arrays (nodes in
// drawing order, edges in list order) and their ids.
#include <vornis/Node.h>
#include <cstddef>
#include <vector>

namespace vornis {

class IdIndex {
 public:
  /// Forgets every id (keeps no capacity).
  void clear();
  /// The elements of places 0 to ids.size() - 1 have these ids (all
  /// distinct). Nothing is kept while every id is its place.
  void assign(std::vector<unsigned int>&& ids);

  std::size_t size() const { return count; }
  /// Whether every element's id is its place (nothing stored).
  bool isIdentity() const { return ids.empty(); }
  unsigned int idOf(unsigned int place) const { return ids.empty() ? place : ids[place]; }
  /// The place of the element with this id, node::INVALID_ID when none has it.
  unsigned int placeOf(unsigned int id) const {
    if (ids.empty()) return id < count ? id : node::INVALID_ID;
    return id < byId.size() ? byId[id] : node::INVALID_ID;
  }
  std::size_t memoryBytes() const {
    return (ids.capacity() + byId.capacity()) * sizeof(unsigned int);
  }

 private:
  std::size_t count = 0;
  std::vector<unsigned int> ids;   // by place; empty for the identity
  std::vector<unsigned int> byId;  // place by id, node::INVALID_ID where no element has it
};

}  // namespace vornis
