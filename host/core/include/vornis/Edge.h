#pragma once
#include <vornis/Node.h>
#include <cstddef>
#include <functional>

namespace vornis {

/// An edge of a graph: a 32-bit id into the root graph's dense arrays.
/// The default-constructed edge, with every bit of its id set, is invalid.
struct edge {
  unsigned int id;
  /// The same value as node::INVALID_ID: one invalid id for every element.
  static constexpr unsigned int INVALID_ID = node::INVALID_ID;

  constexpr edge() : id(INVALID_ID) {}
  constexpr explicit edge(unsigned int edgeId) : id(edgeId) {}
  constexpr bool isValid() const { return id != INVALID_ID; }
  constexpr bool operator==(edge other) const { return id == other.id; }
  constexpr bool operator!=(edge other) const { return id != other.id; }
  constexpr bool operator<(edge other) const { return id < other.id; }
};

}  // namespace vornis

template <>
struct std::hash<vornis::edge> {
  std::size_t operator()(vornis::edge e) const noexcept { return e.id; }
};
