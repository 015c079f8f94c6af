/*
 * Empties and measures the per-node arrays, which are refilled from slot 0 after a clear.
 */
#include "NodeArrays.h"

namespace vornis {

void NodeArrays::clear() {
  count = 0;
  centre.clear();
  half.clear();
  uniformHalf[0] = uniformHalf[1] = 0.5f;
  rotation.clear();
  fill.clear();
  border.clear();
  flat = true;
  flatZ = 0.f;
  ids.clear();
  weight.clear();
  isParent.clear();
  maxExtent = 0.f;
  maxThickness = 0.f;
}

std::size_t NodeArrays::memoryBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  // Capacities count, not sizes, because clearing a vector keeps its allocation; the flags are
  // taken as packed eight to a byte.
  return bytes(centre) + bytes(half) + bytes(rotation) + fill.memoryBytes() + border.memoryBytes() +
         ids.memoryBytes() + bytes(weight) + isParent.capacity() / 8;
}

}  // namespace vornis
