// The gap index finds the first gap above a threshold as a scan would, for
// any range and threshold, across block and level boundaries.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "GapIndex.h"

using vornis::GapIndex;

namespace {

std::size_t scan(const std::vector<float>& gaps, std::size_t from, std::size_t to, float t) {
  for (std::size_t k = from; k < to; ++k)
    if (gaps[k] > t) return k;
  return to;
}

}  // namespace

TEST(GapIndex, AgreesWithAScan) {
  std::mt19937 random(7);
  // Sizes around one block, one level up, and several levels (16^3 = 4096).
  for (std::size_t count : {0u, 1u, 2u, 16u, 17u, 18u, 300u, 4097u, 70000u}) {
    std::vector<float> gaps(count > 0 ? count - 1 : 0);
    // Mostly small gaps, rare wide ones, some negative (overlaps).
    std::uniform_real_distribution<float> small(-0.5f, 1.f);
    for (float& g : gaps) g = random() % 500 == 0 ? 10.f + float(random() % 90) : small(random);
    GapIndex index;
    auto gap = [&](std::size_t k) { return gaps[k]; };
    index.build(count, gap);
    std::uniform_int_distribution<std::size_t> place(0, gaps.size());
    for (int trial = 0; trial < 2000; ++trial) {
      std::size_t a = place(random), b = place(random);
      if (a > b) std::swap(a, b);
      // Also a threshold equal to a wide gap of the range: not above it.
      float t = trial % 4 == 0 ? 0.9f : trial % 4 == 1 ? 50.f : trial % 4 == 2 ? 200.f : 0.f;
      if (trial % 4 == 3) t = scan(gaps, a, b, 9.f) < b ? gaps[scan(gaps, a, b, 9.f)] : 1.f;
      ASSERT_EQ(index.firstAbove(a, b, t, gap), scan(gaps, a, b, t))
          << count << " [" << a << ", " << b << ") above " << t;
    }
  }
}
