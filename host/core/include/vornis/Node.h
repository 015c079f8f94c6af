#pragma once
#include <cstddef>
#include <functional>

namespace vornis {

/// A node of a graph: a 32-bit id into the root graph's dense arrays.
/// The default-constructed node, with every bit of its id set, is invalid.
struct node {
  unsigned int id;
  static constexpr unsigned int INVALID_ID = 4294967295u;

  constexpr node() : id(INVALID_ID) {}
  constexpr explicit node(unsigned int nodeId) : id(nodeId) {}
  constexpr bool isValid() const { return id != INVALID_ID; }
  constexpr bool operator==(node other) const { return id == other.id; }
  constexpr bool operator!=(node other) const { return id != other.id; }
  constexpr bool operator<(node other) const { return id < other.id; }
};

}  // namespace vornis

template <>
struct std::hash<vornis::node> {
  std::size_t operator()(vornis::node n) const noexcept { return n.id; }
};
