/*
 * Builds a small three-level graph hierarchy afresh for each test and checks how its levels stay
 * consistent. Additions made low down must travel up to the root, deletions must travel down but
 * not up, and removals must keep the order of the remaining elements. Property lookups go the
 * other way from additions of data: a sub-graph sees what its ancestors define until a local
 * property hides it. Tests change the hierarchy freely, since no state passes from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/IntegerProperty.h>
#include "TestHelpers.h"

using namespace vornis;
using vornis::test::collect;

namespace {

// The root is the path n0 to n4, where e[i] joins n[i] to n[i + 1]. sub holds n1, n2, n4 and e1;
// subsub holds n2 alone. The expected values below all follow from this shape.
class SubGraphs : public ::testing::Test {
 protected:
  void SetUp() override {
    g.reset(newGraph());
    g->addNodes(5, &n);
    for (int i = 0; i < 4; ++i) e.push_back(g->addEdge(n[i], n[i + 1]));
    sub = g->addSubGraph("sub");
    sub->addEdge(e[1]);  // brings n1 and n2
    sub->addNode(n[4]);
    subsub = sub->addSubGraph("subsub");
    subsub->addNode(n[2]);
  }
  std::unique_ptr<Graph> g;
  std::vector<node> n;
  std::vector<edge> e;
  Graph* sub = nullptr;
  Graph* subsub = nullptr;
};

TEST_F(SubGraphs, MembershipOrderAndFilteredAdjacency) {
  EXPECT_EQ(collect(sub->getNodes()), (std::vector<node>{n[1], n[2], n[4]}));
  EXPECT_EQ(collect(sub->getEdges()), std::vector<edge>{e[1]});
  EXPECT_EQ(sub->indeg(n[1]), 0u);  // e0 is not in sub
  EXPECT_EQ(sub->outdeg(n[2]), 0u);
  EXPECT_EQ(collect(sub->getOutNodes(n[1])), std::vector<node>{n[2]});
  // A default-constructed edge or node is the "none" answer. The root does have e0 between these
  // two nodes, but sub must not reveal it.
  EXPECT_EQ(sub->existEdge(n[0], n[1]), edge());
  EXPECT_EQ(sub->source(e[0]), node());
  EXPECT_EQ(sub->getSource(), n[1]);
  EXPECT_EQ(sub->getSuperGraph(), g.get());
  EXPECT_EQ(sub->getRoot(), g.get());
  EXPECT_EQ(subsub->getSuperGraph(), sub);
  EXPECT_EQ(collect(g->getSubGraphs()), std::vector<Graph*>{sub});
}

TEST_F(SubGraphs, ElementsStayASubsetOfTheSuperGraph) {
  subsub->addNode(n[0]);  // not in sub: refused
  EXPECT_FALSE(subsub->isElement(n[0]));
  // One end inside is not enough: n2 is in subsub but n0 is not, so no edge is made.
  EXPECT_EQ(subsub->addEdge(n[0], n[2]), edge());
  node fresh = subsub->addNode();  // created in the root and every ancestor
  EXPECT_TRUE(g->isElement(fresh));
  EXPECT_TRUE(sub->isElement(fresh));
  EXPECT_TRUE(subsub->isElement(fresh));
  edge fe = subsub->addEdge(n[2], fresh);
  EXPECT_TRUE(sub->isElement(fe));
  EXPECT_TRUE(g->isElement(fe));
}

TEST_F(SubGraphs, DeletionFromTheRootReachesDescendants) {
  g->delNode(n[2]);
  EXPECT_FALSE(sub->isElement(n[2]));
  EXPECT_FALSE(subsub->isElement(n[2]));
  EXPECT_FALSE(sub->isElement(e[1]));
  // sub began with three nodes and one edge. Losing n2 leaves two nodes, and e1 goes too because
  // n2 was one of its ends.
  EXPECT_EQ(sub->numberOfNodes(), 2u);
  EXPECT_EQ(sub->numberOfEdges(), 0u);
  EXPECT_EQ(collect(sub->getNodes()), (std::vector<node>{n[1], n[4]}));
  // Deleting from a sub-graph leaves the super graph alone.
  sub->delNode(n[1]);
  EXPECT_TRUE(g->isElement(n[1]));
  EXPECT_FALSE(sub->isElement(n[1]));
  // Re-adding keeps one entry.
  sub->addNode(n[1]);
  sub->addNode(n[1]);
  // n1 came first before its removal. Re-adding appends it, so it now follows n4, and the second
  // add changes nothing.
  EXPECT_EQ(collect(sub->getNodes()), (std::vector<node>{n[4], n[1]}));
}

TEST_F(SubGraphs, ManyRemovalsKeepOrder) {
  Graph* big = g->addSubGraph();
  std::vector<node> added;
  big->addNodes(200, &added);
  // Of the 200 nodes, those at positions 0, 3, 6 up to 198 stay, which is 67 survivors with gaps
  // of two between them.
  for (std::size_t i = 0; i < added.size(); ++i)
    if (i % 3) big->delNode(added[i]);
  std::vector<node> expected;
  for (std::size_t i = 0; i < added.size(); i += 3) expected.push_back(added[i]);
  EXPECT_EQ(collect(big->getNodes()), expected);
  EXPECT_EQ(big->numberOfNodes(), expected.size());
}

TEST_F(SubGraphs, DeletingASubGraphMovesItsChildrenUp) {
  g->delSubGraph(sub);
  EXPECT_EQ(collect(g->getSubGraphs()), std::vector<Graph*>{subsub});
  EXPECT_EQ(subsub->getSuperGraph(), g.get());
  EXPECT_TRUE(subsub->isElement(n[2]));
  g->delSubGraph(g.get());  // not a sub-graph of itself: nothing happens
  // The one left is subsub, which moved up when sub was deleted.
  EXPECT_EQ(g->numberOfSubGraphs(), 1u);
}

TEST_F(SubGraphs, InheritedAndLocalProperties) {
  auto* depth = g->getProperty<DoubleProperty>("depth");
  depth->setNodeValue(n[2], 4.0);
  EXPECT_TRUE(subsub->existProperty("depth"));
  EXPECT_FALSE(subsub->existLocalProperty("depth"));
  EXPECT_EQ(subsub->getProperty<DoubleProperty>("depth"), depth);
  EXPECT_EQ(subsub->getProperty("depth"), depth);
  // Another type under the same name: null, and nothing is created.
  EXPECT_EQ(subsub->getProperty<IntegerProperty>("depth"), nullptr);
  EXPECT_FALSE(subsub->existLocalProperty("depth"));
  // A local property of the same name hides the inherited one.
  auto* local = subsub->getLocalProperty<DoubleProperty>("depth");
  EXPECT_NE(local, depth);
  EXPECT_EQ(subsub->getProperty("depth"), local);
  EXPECT_EQ(local->getGraph(), subsub);
  // The name is listed once although both the root and subsub now have a "depth".
  EXPECT_EQ(subsub->getPropertyNames(), std::vector<std::string>{"depth"});
  subsub->delLocalProperty("depth");
  EXPECT_EQ(subsub->getProperty("depth"), depth);
  EXPECT_EQ(g->getProperty("none"), nullptr);
  EXPECT_FALSE(g->existProperty("none"));
}

TEST_F(SubGraphs, DeadIdsLoseTheirPropertyValues) {
  auto* value = g->getProperty<DoubleProperty>("value");
  auto* local = sub->getLocalProperty<IntegerProperty>("local");
  value->setNodeValue(n[2], 3.0);
  local->setNodeValue(n[2], 5);
  value->setEdgeValue(e[1], 2.0);
  // Removes n2 from sub as well and takes e1 with it, so values in both the root's and sub's
  // properties must read as the default again.
  g->delNode(n[2]);
  EXPECT_EQ(value->getNodeValue(n[2]), 0.0);
  EXPECT_EQ(local->getNodeValue(n[2]), 0);
  EXPECT_EQ(value->getEdgeValue(e[1]), 0.0);
}

}  // namespace
