#include <gtest/gtest.h>
#include <pthread.h>
#include <vornis/Graph.h>
#include <vornis/TidyTreeLayout.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "SmallStack.h"

using vornis::TidyTreeLayout;

namespace {

using vornis::testsupport::onSmallStack;

// The parent entry of a root.
constexpr uint32_t ROOT = vornis::node::INVALID_ID;

TidyTreeLayout laidOut(const std::vector<uint32_t>& parents) {
  TidyTreeLayout layout;
  layout.setParents(parents);
  layout.compute();
  return layout;
}

std::vector<uint32_t> randomTree(uint32_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> parents(n, ROOT);
  for (uint32_t i = 1; i < n; ++i)
    parents[i] = std::uniform_int_distribution<uint32_t>(0, i - 1)(rng);
  return parents;
}

// Within each level, nodes in breadth-first order are strictly left to
// right with at least the sibling gap between their unit boxes.
void expectNoOverlap(const TidyTreeLayout& layout, double minDistance) {
  std::map<uint32_t, double> lastXOfLevel;
  for (uint32_t id : layout.bfsOrder()) {
    const uint32_t d = layout.depthOf(id);
    auto it = lastXOfLevel.find(d);
    if (it != lastXOfLevel.end()) {
      ASSERT_GE(layout.xOf(id) - it->second, minDistance - 1e-9) << "node " << id << " level " << d;
    }
    lastXOfLevel[d] = layout.xOf(id);
  }
}

void expectParentsCentred(const TidyTreeLayout& layout, const std::vector<uint32_t>& parents) {
  const uint32_t n = static_cast<uint32_t>(parents.size());
  std::vector<double> minChild(n, INFINITY), maxChild(n, -INFINITY);
  for (uint32_t i = 0; i < n; ++i)
    if (parents[i] != ROOT) {
      minChild[parents[i]] = std::min(minChild[parents[i]], layout.xOf(i));
      maxChild[parents[i]] = std::max(maxChild[parents[i]], layout.xOf(i));
    }
  for (uint32_t i = 0; i < n; ++i)
    if (std::isfinite(minChild[i])) {
      ASSERT_NEAR(layout.xOf(i), 0.5 * (minChild[i] + maxChild[i]), 1e-6) << "node " << i;
    }
}

}  // namespace

TEST(TidyTreeLayout, SmallTreeIsTidy) {
  //        0
  //   1    2    3
  //  4 5       6 7
  const std::vector<uint32_t> parents{ROOT, 0, 0, 0, 1, 1, 3, 3};
  TidyTreeLayout layout = laidOut(parents);
  EXPECT_DOUBLE_EQ(layout.xOf(0), 0.0);
  EXPECT_DOUBLE_EQ(layout.yOf(0), 0.0);
  // Siblings 1.5 apart (width 1 + gap 0.5), cousins 2 apart (gap 1).
  EXPECT_DOUBLE_EQ(layout.xOf(5) - layout.xOf(4), 1.5);
  EXPECT_DOUBLE_EQ(layout.xOf(6) - layout.xOf(5), 2.0);
  EXPECT_LT(layout.yOf(1), layout.yOf(0));
  EXPECT_LT(layout.yOf(4), layout.yOf(1));
  EXPECT_EQ(layout.yOf(4), layout.yOf(7));
  // Symmetric tree, symmetric drawing.
  EXPECT_NEAR(layout.xOf(1), -layout.xOf(3), 1e-12);
  EXPECT_EQ(layout.depthOf(6), 2u);
  EXPECT_EQ(layout.parentOf(6), 3u);
  expectParentsCentred(layout, parents);
}

// The case that needs Walker's apportioning: small subtrees between two
// wide ones are spread evenly instead of piling up on the left.
TEST(TidyTreeLayout, InnerSubtreesAreSpacedEvenly) {
  // Root with children a, b, c, d; a and d have 6 children each, b and c none.
  std::vector<uint32_t> parents{ROOT, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) parents.push_back(1);
  for (int k = 0; k < 6; ++k) parents.push_back(4);
  TidyTreeLayout layout = laidOut(parents);
  const double ab = layout.xOf(2) - layout.xOf(1);
  const double bc = layout.xOf(3) - layout.xOf(2);
  const double cd = layout.xOf(4) - layout.xOf(3);
  EXPECT_NEAR(ab, bc, 1e-9);
  EXPECT_NEAR(bc, cd, 1e-9);
  expectParentsCentred(layout, parents);
  expectNoOverlap(layout, 1.5);
}

TEST(TidyTreeLayout, RandomTreesKeepTheInvariants) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<uint32_t> parents = randomTree(3000, seed);
    TidyTreeLayout layout = laidOut(parents);
    expectNoOverlap(layout, 1.5);
    expectParentsCentred(layout, parents);
  }
}

// Two copies of one random subtree under one root are drawn as translates
// of each other.
TEST(TidyTreeLayout, IdenticalSubtreesAreDrawnIdentically) {
  const std::vector<uint32_t> sub = randomTree(200, 7);
  std::vector<uint32_t> parents{ROOT};
  const uint32_t base1 = 1, base2 = 1 + 200 + 1;
  for (uint32_t i = 0; i < 200; ++i) parents.push_back(sub[i] == ROOT ? 0 : base1 + sub[i]);
  parents.push_back(0);  // a leaf between the copies
  for (uint32_t i = 0; i < 200; ++i) parents.push_back(sub[i] == ROOT ? 0 : base2 + sub[i]);
  TidyTreeLayout layout = laidOut(parents);
  const double dx = layout.xOf(base2) - layout.xOf(base1);
  EXPECT_GT(dx, 0);
  for (uint32_t i = 0; i < 200; ++i) {
    ASSERT_NEAR(layout.xOf(base2 + i) - layout.xOf(base1 + i), dx, 1e-6) << i;
    ASSERT_EQ(layout.yOf(base2 + i), layout.yOf(base1 + i));
  }
}

TEST(TidyTreeLayout, NodeSizesSetTheDistances) {
  TidyTreeLayout layout;
  layout.setParents({ROOT, 0, 0});
  layout.setNodeSizes({1.f, 3.f, 1.f}, {1.f, 4.f, 1.f});
  layout.compute();
  EXPECT_DOUBLE_EQ(layout.xOf(2) - layout.xOf(1), 0.5 * (3 + 1) + 0.5);
  // Level step: half of each level's tallest node plus the gap.
  EXPECT_DOUBLE_EQ(layout.yOf(1), -(0.5 * (1 + 4) + 1.5));
}

// A size every index shares, given as the default, lays out as the same
// size given per index; indices beyond shorter size vectors take it too.
TEST(TidyTreeLayout, TheDefaultNodeSizeActsAsASizePerIndex) {
  const std::vector<uint32_t> parents = randomTree(400, 11);
  TidyTreeLayout perIndex, byDefault, shortVectors;
  for (TidyTreeLayout* layout : {&perIndex, &byDefault, &shortVectors}) layout->setParents(parents);
  perIndex.setNodeSizes(std::vector<float>(400, 2.5f), std::vector<float>(400, 0.75f));
  byDefault.setDefaultNodeSize(2.5f, 0.75f);
  shortVectors.setDefaultNodeSize(2.5f, 0.75f);
  shortVectors.setNodeSizes(std::vector<float>(100, 2.5f), std::vector<float>(7, 0.75f));
  for (TidyTreeLayout* layout : {&perIndex, &byDefault, &shortVectors}) layout->compute();
  EXPECT_DOUBLE_EQ(perIndex.right() - perIndex.left(), byDefault.right() - byDefault.left());
  for (uint32_t i = 0; i < 400; ++i)
    for (const TidyTreeLayout* other : {&byDefault, &shortVectors}) {
      ASSERT_EQ(perIndex.xOf(i), other->xOf(i)) << i;
      ASSERT_EQ(perIndex.yOf(i), other->yOf(i)) << i;
    }
  expectNoOverlap(byDefault, 2.5 + 0.5);
}

// The walk over every placement gives each index once, with the results of
// the queries by index, level by level and left to right within a level.
TEST(TidyTreeLayout, EveryPlacementIsVisitedOnceInLevelOrder) {
  const std::vector<std::vector<uint32_t>> shapes = {
      randomTree(2000, 5),
      {ROOT, 0, 0, 0, 0, 0},           // a star
      {ROOT, 0, 1, 2, 3},              // a path
      {ROOT, 0, ROOT, 2, 2, 7, 5, 6},  // a forest with a cycle
      {},
  };
  for (const std::vector<uint32_t>& parents : shapes) {
    TidyTreeLayout layout = laidOut(parents);
    std::vector<int> seen(parents.size(), 0);
    uint32_t lastDepth = 0;
    double lastX = -INFINITY, lastY = INFINITY;
    layout.forEachPlacement([&](uint32_t i, double x, double y) {
      ASSERT_LT(i, parents.size());
      ++seen[i];
      EXPECT_EQ(x, layout.xOf(i));
      EXPECT_EQ(y, layout.yOf(i));
      const uint32_t depth = layout.depthOf(i);
      if (depth == lastDepth) {
        EXPECT_GT(x, lastX) << i;
      } else {
        EXPECT_EQ(depth, lastDepth + 1) << i;
        EXPECT_LT(y, lastY) << i;
      }
      lastDepth = depth;
      lastX = x;
      lastY = y;
    });
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << i;
  }
}

TEST(TidyTreeLayout, ForestsAndCyclesPlaceEveryIndexOnce) {
  // Roots 0 and 3; 5 -> 6 -> 7 -> 5 is a cycle no root reaches; 8 points out of range.
  const std::vector<uint32_t> parents{ROOT, 0, 0, ROOT, 3, 7, 5, 6, 99};
  TidyTreeLayout layout = laidOut(parents);
  ASSERT_EQ(layout.numberOfNodes(), parents.size());
  std::vector<uint32_t> order = layout.bfsOrder();
  std::sort(order.begin(), order.end());
  for (uint32_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(layout.depthOf(0), 0u);
  EXPECT_EQ(layout.depthOf(3), 0u);
  EXPECT_EQ(layout.depthOf(8), 0u);
  EXPECT_EQ(layout.depthOf(5), 0u);  // the cycle's first index becomes a root
  EXPECT_EQ(layout.depthOf(6), 1u);
  EXPECT_EQ(layout.depthOf(7), 2u);
  expectNoOverlap(layout, 1.5);
  // Queries out of range answer as absent.
  EXPECT_EQ(layout.parentOf(1000), ROOT);
  EXPECT_EQ(layout.xOf(1000), 0.0);
}

TEST(TidyTreeLayout, ChildListsWithSharedChildrenBecomeASpanningForest) {
  // 0 -> 1, 2; 1 -> 3; 2 -> 3 (3 has two parents); 4 -> 4 (self loop).
  TidyTreeLayout layout;
  layout.setChildren({0, 2, 3, 4, 4, 5}, {1, 2, 3, 3, 4}, {0});
  layout.compute();
  EXPECT_EQ(layout.parentOf(3), 1u);  // its first discovery
  EXPECT_EQ(layout.depthOf(3), 2u);
  EXPECT_EQ(layout.depthOf(4), 0u);
  EXPECT_EQ(layout.numberOfNodes(), 5u);
  TidyTreeLayout empty;
  empty.setParents({});
  empty.compute();
  EXPECT_EQ(empty.numberOfNodes(), 0u);
}

// A graph is laid out as the parent table of its live nodes in node order:
// deleted ids leave no hole, and nodeAt gives each index's node back.
TEST(TidyTreeLayout, AGraphIsLaidOutByItsLiveNodesInNodeOrder) {
  std::unique_ptr<vornis::Graph> g(vornis::newGraph());
  std::vector<vornis::node> n;
  g->addNodes(7, &n);
  g->addEdges({{n[0], n[1]}, {n[0], n[3]}, {n[3], n[4]}, {n[3], n[5]}, {n[1], n[6]}, {n[2], n[6]}});
  g->delNode(n[2]);  // index 2 is now node 3
  TidyTreeLayout fromGraph;
  fromGraph.setGraph(g.get());
  fromGraph.compute();
  const std::vector<uint32_t> parents{ROOT, 0, 0, 2, 2, 1};  // nodes 0, 1, 3, 4, 5, 6
  TidyTreeLayout fromTable = laidOut(parents);
  ASSERT_EQ(fromGraph.numberOfNodes(), 6u);
  const std::vector<unsigned> ids{0, 1, 3, 4, 5, 6};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(fromGraph.nodeAt(i), vornis::node(ids[i])) << i;
    EXPECT_DOUBLE_EQ(fromGraph.xOf(i), fromTable.xOf(i)) << i;
    EXPECT_DOUBLE_EQ(fromGraph.yOf(i), fromTable.yOf(i)) << i;
  }
  EXPECT_EQ(fromGraph.nodeAt(6), vornis::node());
  EXPECT_EQ(fromTable.nodeAt(0), vornis::node());  // no graph given
}

// The extent of the drawing, and a new level gap that moves levels only.
TEST(TidyTreeLayout, ExtentAndLevelGap) {
  //   0
  //  1 2
  //  3
  TidyTreeLayout layout = laidOut({ROOT, 0, 0, 1});
  EXPECT_EQ(layout.numberOfLevels(), 3u);
  EXPECT_DOUBLE_EQ(layout.right() - layout.left(), 1.5 + 1.0);  // two unit boxes 1.5 apart
  EXPECT_DOUBLE_EQ(layout.height(), 3 * 1.0 + 2 * 1.5);
  const double x3 = layout.xOf(3);
  layout.setLevelGap(10.0);
  EXPECT_DOUBLE_EQ(layout.yOf(0), 0.0);
  EXPECT_DOUBLE_EQ(layout.yOf(1), -11.0);
  EXPECT_DOUBLE_EQ(layout.yOf(3), -22.0);
  EXPECT_DOUBLE_EQ(layout.height(), 3 * 1.0 + 2 * 10.0);
  EXPECT_DOUBLE_EQ(layout.xOf(3), x3);
  TidyTreeLayout empty = laidOut({});
  EXPECT_EQ(empty.numberOfLevels(), 0u);
  EXPECT_EQ(empty.height(), 0.0);
  EXPECT_EQ(empty.right() - empty.left(), 0.0);
}

namespace {}  // namespace

TEST(TidyTreeLayout, MillionNodePathAndStarOnASmallStack) {
  const uint32_t n = 1000000;
  onSmallStack([&] {
    std::vector<uint32_t> path(n);
    path[0] = ROOT;
    for (uint32_t i = 1; i < n; ++i) path[i] = i - 1;
    TidyTreeLayout layout = laidOut(path);
    EXPECT_EQ(layout.depthOf(n - 1), n - 1);
    EXPECT_EQ(layout.xOf(n - 1), 0.0);

    std::vector<uint32_t> star(n, 0);
    star[0] = ROOT;
    TidyTreeLayout wide = laidOut(star);
    EXPECT_DOUBLE_EQ(wide.xOf(2) - wide.xOf(1), 1.5);
    EXPECT_NEAR(wide.xOf(0), 0.5 * (wide.xOf(1) + wide.xOf(n - 1)), 1e-6);
  });
}

TEST(TidyTreeLayout, NodesOverTheirLastChildStackAChainOfRowsInsteadOfDrifting) {
  // A row of 10 leaves whose last sibling holds the next row of 10, four
  // rows deep: the shape of nested groups.
  const uint32_t rows = 4, perRow = 10;
  std::vector<uint32_t> parents{ROOT}, chain{0};
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t k = 0; k < perRow; ++k) parents.push_back(chain.back());
    chain.push_back(static_cast<uint32_t>(parents.size() - 1));  // the last one holds the next row
  }
  chain.pop_back();  // the last row's last node is a leaf
  const std::vector<uint32_t> groups(chain.begin() + 1, chain.end());
  TidyTreeLayout layout;
  layout.setParents(parents);
  layout.setOverLastChild(groups);
  layout.compute();
  expectNoOverlap(layout, 1.5);
  for (uint32_t g : groups) {
    uint32_t last = 0;
    for (uint32_t i = 0; i < parents.size(); ++i)
      if (parents[i] == g) last = i;
    EXPECT_DOUBLE_EQ(layout.xOf(g), layout.xOf(last)) << "node " << g;
  }
  // As wide as one row: the rows stack under each other.
  EXPECT_DOUBLE_EQ(layout.right() - layout.left(), (perRow - 1) * 1.5 + 1.0);
  // Centred parents drift by half a row at each level.
  const TidyTreeLayout centred = laidOut(parents);
  EXPECT_GT(centred.right() - centred.left(), 2 * (layout.right() - layout.left()));

  // Where the siblings have rows of their own below, the stacked row keeps clear of them.
  std::vector<uint32_t> busy = parents;
  for (uint32_t k = 0; k < 5; ++k) busy.push_back(1);  // five children under the first leaf
  TidyTreeLayout crowded;
  crowded.setParents(busy);
  crowded.setOverLastChild(groups);
  crowded.compute();
  expectNoOverlap(crowded, 1.5);
}
