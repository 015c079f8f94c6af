#pragma once
// The places of a graph's elements in the renderer's arrays (nodes in
// drawing order, edges in list order) and their ids, costing the elements
// held, never the whole id range: a graph of a few nodes of a huge tree (a
// neighbourhood) keeps a sorted table of its ids.
//
// Three forms, chosen by assign(): nothing while every id is its place (a
// root graph without holes); a table by id while the ids are dense enough
// (the largest below DENSE_SPREAD times their count): O(1) lookups; else
// (id, place) pairs sorted by id: binary search. Memory is at most about
// DENSE_SPREAD words per element in every form.
#include <vornis/Node.h>
#include <cstddef>
#include <utility>
#include <vector>

namespace vornis {

class IdIndex {
 public:
  /// Ids spread over at most this many times their count get a table by id.
  static constexpr std::size_t DENSE_SPREAD = 4;

  /// Forgets every id (keeps no capacity).
  void clear();
  /// The elements of places 0 to ids.size() - 1 have these ids (all
  /// distinct). Linear in the ids (the sorted table: n log n unless the ids
  /// come in increasing order).
  void assign(std::vector<unsigned int>&& ids);

  std::size_t size() const { return count; }
  /// Whether every element's id is its place (nothing stored).
  bool isIdentity() const { return ids.empty(); }
  unsigned int idOf(unsigned int place) const { return ids.empty() ? place : ids[place]; }
  /// The place of the element with this id, node::INVALID_ID when none has it.
  unsigned int placeOf(unsigned int id) const {
    if (ids.empty()) return id < count ? id : node::INVALID_ID;
    if (!byId.empty() || sorted.empty()) return id < byId.size() ? byId[id] : node::INVALID_ID;
    return sortedPlaceOf(id);
  }
  std::size_t memoryBytes() const {
    return (ids.capacity() + byId.capacity()) * sizeof(unsigned int) +
           sorted.capacity() * sizeof(sorted[0]);
  }

 private:
  unsigned int sortedPlaceOf(unsigned int id) const;

  std::size_t count = 0;
  std::vector<unsigned int> ids;   // by place; empty for the identity
  std::vector<unsigned int> byId;  // place by id, node::INVALID_ID where no element has it
  std::vector<std::pair<unsigned int, unsigned int>> sorted;  // (id, place) by id
};

}  // namespace vornis
