/*
 * Empties the per-edge arrays together and totals their memory by capacity, which clearing a
 * vector does not give back.
 */
#include "EdgeArrays.h"

namespace vornis {

void EdgeArrays::clear() {
  count = 0;
  ends.clear();
  colour.clear();
  ids.clear();
  bendFirst.clear();
  bendPoints.clear();
  loose.clear();
}

std::size_t EdgeArrays::memoryBytes() const {
  // sizeof does not evaluate v[0], so empty vectors are fine.
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(ends) + colour.memoryBytes() + ids.memoryBytes() + bytes(bendFirst) +
         bytes(bendPoints) + bytes(loose);
}

}  // namespace vornis
