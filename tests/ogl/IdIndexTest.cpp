// The renderer's id index: places of ids and back, for ids that are their
// places, shuffled, or sparse.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "IdIndex.h"

using namespace vornis;

namespace {

void expectRoundTrip(const IdIndex& index, const std::vector<unsigned int>& ids) {
  ASSERT_EQ(index.size(), ids.size());
  std::set<unsigned int> held(ids.begin(), ids.end());
  for (unsigned int place = 0; place < ids.size(); ++place) {
    EXPECT_EQ(index.idOf(place), ids[place]);
    EXPECT_EQ(index.placeOf(ids[place]), place);
  }
  const unsigned int top = ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
  for (unsigned int probe :
       {0u, 1u, top / 2, top + 1, top + 1000, node::INVALID_ID - 1, node::INVALID_ID})
    if (!held.count(probe)) EXPECT_EQ(index.placeOf(probe), node::INVALID_ID) << probe;
}

TEST(IdIndex, MapsIdsToPlacesAndBack) {
  std::mt19937 random(1);
  std::vector<unsigned int> identity(1000);
  std::iota(identity.begin(), identity.end(), 0u);
  std::vector<unsigned int> shuffled = identity;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<unsigned int> holes;  // every third id
  for (unsigned int i = 0; i < 3000; i += 3) holes.push_back(i);
  std::vector<unsigned int> sparse{9999990u, 7u, 123456u, 4000000000u, 0u};
  for (const auto& ids : {identity, shuffled, holes, sparse, std::vector<unsigned int>{}}) {
    IdIndex index;
    index.assign(std::vector<unsigned int>(ids));
    expectRoundTrip(index, ids);
  }
  IdIndex index;
  index.assign(std::vector<unsigned int>(identity));
  EXPECT_TRUE(index.isIdentity());
  EXPECT_EQ(index.memoryBytes(), 0u);
}

// A few elements of a huge graph (a neighbourhood of a tree of billions of
// ids) cost their own number, not the id range: a few words each.
TEST(IdIndex, CostsTheElementsHeldNotTheIdRange) {
  std::mt19937 random(2);
  std::uniform_int_distribution<unsigned int> anyId(0, node::INVALID_ID - 1);
  for (std::size_t count : {1u, 20u, 5000u}) {
    std::set<unsigned int> distinct;
    while (distinct.size() < count) distinct.insert(anyId(random));
    std::vector<unsigned int> ids(distinct.begin(), distinct.end());
    std::shuffle(ids.begin(), ids.end(), random);
    IdIndex index;
    index.assign(std::vector<unsigned int>(ids));
    expectRoundTrip(index, ids);
    EXPECT_LE(index.memoryBytes(), (IdIndex::DENSE_SPREAD + 3) * sizeof(unsigned int) * count + 64)
        << count;
  }
}

}  // namespace
