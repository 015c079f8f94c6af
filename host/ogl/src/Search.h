#pragma once
// Binary searches over places of the renderer's sorted arrays.
#include <cstddef>

namespace vornis {

/// The first index in [first, last) for which the (monotone) predicate
/// holds, or last.
template <typename P>
unsigned int firstWhere(unsigned int first, unsigned int last, P predicate) {
  while (first < last) {
    unsigned int mid = first + (last - first) / 2;
    if (predicate(mid))
      last = mid;
    else
      first = mid + 1;
  }
  return first;
}

/// The same, searching outwards from first: costs the log of the distance
/// to the answer, and its probes stay near first (the next pixel's element
/// is usually close).
template <typename P>
unsigned int gallop(unsigned int first, unsigned int last, P predicate) {
  if (first >= last || predicate(first)) return first;
  std::size_t low = first, step = 1;
  while (true) {
    std::size_t high = low + step;
    if (high >= last) return firstWhere(unsigned(low) + 1, last, predicate);
    if (predicate(unsigned(high))) return firstWhere(unsigned(low) + 1, unsigned(high), predicate);
    low = high;
    step *= 2;
  }
}

}  // namespace vornis
