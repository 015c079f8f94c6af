#pragma once
// The gaps between neighbours of a sorted sequence (nodes of a row, edges of
// a band), their maxima kept by blocks of 16, 256, ... places: the first gap
// wider than a threshold from a place on is found in a few blocks, so a
// frame walks a crowded row by its visible gaps, not by its elements.
//
// The gaps themselves are not stored: gap(k) is the caller's, between
// places k and k + 1, and must be the one the index was built from.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace vornis {

class GapIndex {
 public:
  /// Indexes the gaps 0..count-2 of a sequence of count places.
  template <typename Gap>
  void build(std::size_t count, Gap gap) {
    levels.clear();
    std::size_t gaps = count > 0 ? count - 1 : 0;
    if (gaps <= BLOCK) return;
    std::vector<float> first((gaps + BLOCK - 1) / BLOCK, LOWEST);
    for (std::size_t k = 0; k < gaps; ++k) first[k / BLOCK] = std::max(first[k / BLOCK], gap(k));
    levels.push_back(std::move(first));
    while (levels.back().size() > BLOCK) {
      const std::vector<float>& below = levels.back();
      std::vector<float> above((below.size() + BLOCK - 1) / BLOCK, LOWEST);
      for (std::size_t i = 0; i < below.size(); ++i)
        above[i / BLOCK] = std::max(above[i / BLOCK], below[i]);
      levels.push_back(std::move(above));
    }
  }
  void clear() { levels.clear(); }

  /// The first place k in [from, to) whose gap(k) exceeds threshold, or to
  /// (to at most the count of gaps).
  template <typename Gap>
  std::size_t firstAbove(std::size_t from, std::size_t to, float threshold, Gap gap) const {
    // Upwards: along a level while its entries hold no such gap, a level up
    // where an entry starts a block of the next.
    std::size_t i = from, places = 1;  // places under an entry of the level
    int level = -1;                    // -1: the gaps themselves
    while (true) {
      if (i * places >= to) return to;
      if (maxAt(level, i, gap) > threshold) break;
      ++i;
      if (i % BLOCK == 0 && level + 1 < int(levels.size())) {
        i /= BLOCK;
        places *= BLOCK;
        ++level;
      }
    }
    // Downwards: the first entry holding one, in the block under it.
    while (level >= 0) {
      --level;
      i *= BLOCK;
      while (maxAt(level, i, gap) <= threshold) ++i;
    }
    return std::min(i, to);
  }

  std::size_t memoryBytes() const {
    std::size_t bytes = 0;
    for (const std::vector<float>& level : levels) bytes += level.capacity() * sizeof(float);
    return bytes;
  }

 private:
  static constexpr std::size_t BLOCK = 16;
  static constexpr float LOWEST = std::numeric_limits<float>::lowest();

  template <typename Gap>
  float maxAt(int level, std::size_t i, Gap& gap) const {
    if (level < 0) return gap(i);
    const std::vector<float>& entries = levels[std::size_t(level)];
    return i < entries.size() ? entries[i] : LOWEST;
  }

  std::vector<std::vector<float>> levels;  // levels[l][i]: max of its block below
};

}  // namespace vornis
