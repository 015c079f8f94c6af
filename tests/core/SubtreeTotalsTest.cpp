// SubtreeTotals against a plain walk: for every node, the count of the
// nodes below it and the sums of its subtree's values, on random trees and
// after random edits of the values and of the structure, over a root graph
// and a sub-graph.
#include <gtest/gtest.h>

#include <vornis/ChildOrder.h>
#include <vornis/DoubleProperty.h>
#include <vornis/SubtreeTotals.h>
#include <cmath>
#include <random>

#include "TestHelpers.h"
#include "TestTrees.h"

namespace vornis {
namespace {

using vornis::testsupport::nodesBelow;

double walkedSum(const Graph& g, node n, const DoubleProperty& values) {
  double total = 0;
  for (node v : nodesBelow(g, n)) {
    double x = values.getNodeValue(v);
    if (std::isfinite(x)) total += x;
  }
  return total;
}

class SubtreeTotalsTest : public ::testing::Test {
 protected:
  std::mt19937 random{20260417};
  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;

  unsigned int pick(unsigned int n) { return random() % n; }

  void randomTree(unsigned int count) {
    std::vector<int> parents(count, -1);
    for (unsigned int i = 1; i < count; ++i) parents[i] = static_cast<int>(pick(i));
    graph = test::treeFromParents(parents, &nodes);
  }

  void fill(DoubleProperty& p) {
    for (node n : nodes)
      if (graph->isElement(n)) p.setNodeValue(n, double(pick(1000)) / 8.0);
  }

  // Every node of g, every figure, against the walk (sums with a tolerance
  // for the order of additions).
  void expectAsWalked(const Graph& g, SubtreeTotals& totals,
                      const std::vector<const DoubleProperty*>& properties) {
    forEach(g.getNodes(), [&](node n) {
      ASSERT_EQ(totals.descendants(n), nodesBelow(g, n).size() - 1) << "node " << n.id;
      for (const DoubleProperty* p : properties)
        ASSERT_NEAR(totals.sum(n, p), walkedSum(g, n, *p), 1e-6) << "node " << n.id;
    });
  }
};

TEST_F(SubtreeTotalsTest, EveryNodeHasItsCountAndSumsAsAWalkGivesThem) {
  randomTree(500);
  auto* size = graph->getProperty<DoubleProperty>("size");
  auto* amount = graph->getProperty<DoubleProperty>("amount");
  fill(*size);
  fill(*amount);
  SubtreeTotals totals(graph.get());
  expectAsWalked(*graph, totals, {size, amount});
  EXPECT_TRUE(totals.upToDate());
  EXPECT_EQ(totals.summed().size(), 2u);
}

TEST_F(SubtreeTotalsTest, FollowEditsOfValuesAndOfTheStructure) {
  randomTree(300);
  auto* size = graph->getProperty<DoubleProperty>("size");
  fill(*size);
  SubtreeTotals totals(graph.get());
  totals.addSummed(size);
  expectAsWalked(*graph, totals, {size});
  for (int round = 0; round < 40; ++round) {
    switch (round % 5) {
      case 0:  // one value
        size->setNodeValue(nodes[pick(unsigned(nodes.size()))], double(pick(5000)));
        break;
      case 1: {  // a new leaf under a live node
        node parent = nodes[pick(unsigned(nodes.size()))];
        if (!graph->isElement(parent)) break;
        node leaf = graph->addNode();
        graph->addEdge(parent, leaf);
        size->setNodeValue(leaf, 7.5);
        nodes.push_back(leaf);
        break;
      }
      case 2: {  // a node dies, its subtree hangs loose as a tree of its own
        node victim = nodes[1 + pick(unsigned(nodes.size()) - 1)];
        if (graph->isElement(victim)) graph->delNode(victim);
        break;
      }
      case 3:  // all values at once
        size->setAllNodeValue(2.0);
        break;
      case 4:  // children reordered: nothing changes, nothing is recomputed
        totals.descendants(nodes[0]);
        ChildOrder::restore(graph.get());
        EXPECT_TRUE(totals.upToDate());
        break;
    }
    expectAsWalked(*graph, totals, {size});
  }
}

TEST_F(SubtreeTotalsTest, ValuesThatAreNotFiniteAddNothing) {
  // 0 -> {1, 2}, 1 -> {3}
  graph = test::treeFromParents({-1, 0, 0, 1}, &nodes);
  auto* size = graph->getProperty<DoubleProperty>("size");
  size->setNodeValue(nodes[0], 1);
  size->setNodeValue(nodes[1], std::nan(""));
  size->setNodeValue(nodes[2], INFINITY);
  size->setNodeValue(nodes[3], 4);
  SubtreeTotals totals(graph.get());
  EXPECT_EQ(totals.sum(nodes[0], size), 5.0);
  EXPECT_EQ(totals.sum(nodes[1], size), 4.0);
  EXPECT_EQ(totals.sum(nodes[2], size), 0.0);
  EXPECT_EQ(totals.descendants(nodes[0]), 3u);
}

TEST_F(SubtreeTotalsTest, ASubGraphCountsItsOwnNodesOnly) {
  randomTree(200);
  auto* size = graph->getProperty<DoubleProperty>("size");
  fill(*size);
  Graph* part = graph->addSubGraph("part");
  // The subtree of node 0's first child, and a few loose nodes.
  Iterator<node>* children = graph->getOutNodes(nodes[0]);
  const node firstChild = children->next();
  delete children;
  std::vector<node> kept = nodesBelow(*graph, firstChild);
  for (node n : kept) part->addNode(n);
  for (node n : kept) forEach(graph->getOutEdges(n), [&](edge e) { part->addEdge(e); });
  SubtreeTotals totals(part);
  expectAsWalked(*part, totals, {size});
  EXPECT_EQ(totals.descendants(nodes[0]), 0u) << "not a node of the sub-graph";
  // Editing the sub-graph alone.
  part->delNode(kept.back());
  expectAsWalked(*part, totals, {size});
}

TEST_F(SubtreeTotalsTest, HeldObserversGiveFreshFiguresAndADeletedPropertyIsDropped) {
  graph = test::treeFromParents({-1, 0, 0}, &nodes);
  auto* size = graph->getProperty<DoubleProperty>("size");
  size->setAllNodeValue(1);
  SubtreeTotals totals(graph.get());
  EXPECT_EQ(totals.sum(nodes[0], size), 3.0);
  Observable::holdObservers();
  size->setNodeValue(nodes[2], 10);
  node extra = graph->addNode();
  graph->addEdge(nodes[1], extra);
  EXPECT_EQ(totals.sum(nodes[0], size), 13.0) << "the change events are still queued";
  EXPECT_EQ(totals.descendants(nodes[0]), 3u);
  Observable::unholdObservers();
  EXPECT_EQ(totals.sum(nodes[1], size), 2.0);

  graph->delLocalProperty("size");
  EXPECT_TRUE(totals.summed().empty());
  EXPECT_EQ(totals.descendants(nodes[0]), 3u);
}

TEST_F(SubtreeTotalsTest, OutlivedGraphAndForeignNodesAnswerQuietly) {
  graph = test::treeFromParents({-1, 0}, &nodes);
  auto* size = graph->getProperty<DoubleProperty>("size");
  size->setAllNodeValue(3);
  SubtreeTotals totals(graph.get());
  EXPECT_EQ(totals.descendants(node(99)), 0u);
  EXPECT_EQ(totals.sum(node(), size), 3.0) << "a foreign node gives its own value";
  EXPECT_EQ(totals.sum(nodes[0], nullptr), 0.0);
  graph.reset();
  EXPECT_EQ(totals.graph(), nullptr);
  EXPECT_EQ(totals.descendants(nodes[0]), 0u);
}

}  // namespace
}  // namespace vornis
