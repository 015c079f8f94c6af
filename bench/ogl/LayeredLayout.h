#pragma once
// The layered drawing the renderer benchmarks use.
#include <vornis/Coord.h>
#include <utility>
#include <vector>

namespace vornis {

// A layered drawing with children under their parent: leaves 2 units apart
// in depth-first order, a parent centred over its first and last child,
// levels 10 units apart. Explicit stack: the tree may be deep.
inline std::vector<Coord> leafOrderLayout(const std::vector<unsigned>& parent) {
  const unsigned count = unsigned(parent.size());
  std::vector<unsigned> first(count + 1, 0), children(count ? count - 1 : 0);
  for (unsigned i = 1; i < count; ++i) ++first[parent[i] + 1];
  for (unsigned i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<unsigned> fill(first.begin(), first.end() - 1);
  for (unsigned i = 1; i < count; ++i) children[fill[parent[i]]++] = i;
  std::vector<Coord> positions(count);
  std::vector<unsigned> depth(count, 0);
  std::vector<std::pair<unsigned, bool>> stack{{0u, false}};
  float nextLeaf = 0.f;
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    if (first[n] == first[n + 1]) {
      positions[n] = Coord(nextLeaf, -10.f * float(depth[n]), 0.f);
      nextLeaf += 2.f;
    } else if (expanded) {
      float x = (positions[children[first[n]]].x + positions[children[first[n + 1] - 1]].x) / 2.f;
      positions[n] = Coord(x, -10.f * float(depth[n]), 0.f);
    } else {
      stack.emplace_back(n, true);
      for (unsigned k = first[n + 1]; k-- > first[n];) {
        depth[children[k]] = depth[n] + 1;
        stack.emplace_back(children[k], false);
      }
    }
  }
  return positions;
}

}  // namespace vornis
