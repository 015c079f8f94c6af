/*
 * Checks the algorithms that a graph runs by name, and TreeTest::isTree, on graphs small enough to
 * work out by hand. The caller owns the result property and passes it to applyPropertyAlgorithm,
 * which returns false and fills the error text on failure. Several tests put marker values in the
 * result beforehand, to tell what a run wrote from what it left alone. Node numbers in the
 * expectations are indices into the vector that the graph builder fills.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GraphDecorator.h>
#include <vornis/IntegerProperty.h>
#include <vornis/Names.h>
#include <vornis/TreeTest.h>
#include "TestHelpers.h"

using namespace vornis;

namespace {

// 0 has children 1 and 2; 1 has 3 and 4; 2 has 5; 5 has 6.
const std::vector<int> TREE{-1, 0, 0, 1, 1, 2, 5};

// Reads the values in the order of the given nodes, so an expected list is compared by position
// and may cover only some of the graph.
std::vector<double> values(const DoubleProperty& p, const std::vector<node>& nodes) {
  std::vector<double> out;
  for (node n : nodes) out.push_back(p.getNodeValue(n));
  return out;
}

TEST(Algorithms, DepthAndDagLevelOnATree) {
  std::vector<node> n;
  auto g = test::treeFromParents(TREE, &n);
  DoubleProperty depth(g.get()), level(g.get());
  std::string err;
  ASSERT_TRUE(g->applyPropertyAlgorithm("Depth", &depth, err));
  ASSERT_TRUE(g->applyPropertyAlgorithm("Dag Level", &level, err));
  // Depth counts the edges down to the farthest leaf: node 0 gets 3 by way of 2, 5 and 6, while
  // node 1 gets 1. Level counts from the root instead, so node 6 gets 3.
  EXPECT_EQ(values(depth, n), (std::vector<double>{3, 1, 2, 0, 0, 1, 0}));
  EXPECT_EQ(values(level, n), (std::vector<double>{0, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(level.getNodeMax(g.get()), 3.0);
}

TEST(Algorithms, DepthAndDagLevelOnADagTakeTheLongestPath) {
  // a -> b -> c -> d and a shortcut a -> d
  auto g = std::unique_ptr<Graph>(newGraph());
  std::vector<node> n;
  g->addNodes(4, &n);
  // The shortcut is added first, so following only the first edge, or taking the shortest path,
  // would give a the depth 1 and d the level 1 instead of 3.
  g->addEdge(n[0], n[3]);
  g->addEdge(n[0], n[1]);
  g->addEdge(n[1], n[2]);
  g->addEdge(n[2], n[3]);
  DoubleProperty depth(g.get()), level(g.get());
  std::string err;
  ASSERT_TRUE(g->applyPropertyAlgorithm("Depth", &depth, err));
  ASSERT_TRUE(g->applyPropertyAlgorithm("Dag Level", &level, err));
  EXPECT_EQ(values(depth, n), (std::vector<double>{3, 2, 1, 0}));
  EXPECT_EQ(values(level, n), (std::vector<double>{0, 1, 2, 3}));
}

// The same answers through a sub-graph and through a decorator, which are
// read through their own queries.
TEST(Algorithms, WorkOnSubGraphsAndDecorators) {
  std::vector<node> n;
  auto g = test::treeFromParents(TREE, &n);
  Graph* sub = g->addSubGraph();
  // The sub-graph is the chain 2 -> 5 -> 6. Node 2 is its root and must get level 0, although its
  // level in the whole tree is 1.
  for (node x : {n[2], n[5], n[6]}) sub->addNode(x);
  sub->addEdge(g->existEdge(n[2], n[5]));
  sub->addEdge(g->existEdge(n[5], n[6]));
  GraphDecorator plain(sub);
  for (Graph* graph : {sub, static_cast<Graph*>(&plain)}) {
    DoubleProperty depth(g.get()), level(g.get());
    // Node 3 is in the property's graph but outside the sub-graph; its 42 must survive, since a
    // run writes only the nodes of the graph it was called on.
    depth.setNodeValue(n[3], 42);
    std::string err;
    ASSERT_TRUE(graph->applyPropertyAlgorithm("Depth", &depth, err));
    ASSERT_TRUE(graph->applyPropertyAlgorithm("Dag Level", &level, err));
    EXPECT_EQ(values(depth, {n[2], n[5], n[6], n[3]}), (std::vector<double>{2, 1, 0, 42}));
    EXPECT_EQ(values(level, {n[2], n[5], n[6]}), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(TreeTest::isTree(graph));
  }
}

TEST(Algorithms, ErrorsLeaveTheResultUntouched) {
  std::vector<node> n;
  auto g = test::treeFromParents({-1, 0, 1}, &n);
  DoubleProperty result(g.get());
  // The marker shows whether node 1 was overwritten; the storedCount() checks below also notice
  // values written to other nodes.
  result.setNodeValue(n[1], 9);
  IntegerProperty wrongType(g.get());
  BooleanProperty selection(g.get());
  selection.setNodeValue(n[2], true);
  struct Case {
    const char* what;
    const char* algorithm;
    PropertyInterface* prop;
    const char* messagePart;
  };
  // The wrong types go both ways: an integer property where doubles are needed, and a double
  // property where booleans are needed.
  for (const Case& k : {Case{"unknown", "No Such Algorithm", &result, "No Such Algorithm"},
                        Case{"null result", "Depth", nullptr, "result"},
                        Case{"wrong result type", "Dag Level", &wrongType, "double"},
                        Case{"wrong result type", "Reachable Sub-Graph", &result, "bool"}}) {
    SCOPED_TRACE(k.what);
    std::string err;
    EXPECT_FALSE(g->applyPropertyAlgorithm(k.algorithm, k.prop, err));
    EXPECT_NE(err.find(k.messagePart), std::string::npos) << err;
  }
  EXPECT_EQ(result.getNodeValue(n[1]), 9.0);
  EXPECT_EQ(result.nodeStore().storedCount(), 1u);

  // A cycle: no level exists.
  g->addEdge(n[2], n[1]);
  // Nodes 1 and 2 now form a cycle, but node 0 is still a root. A run therefore has a place to
  // start and must find the cycle without having stored a value for node 0.
  for (const char* alg : {"Depth", "Dag Level"}) {
    std::string err;
    EXPECT_FALSE(g->applyPropertyAlgorithm(alg, &result, err));
    EXPECT_NE(err.find("acyclic"), std::string::npos) << err;
  }
  EXPECT_EQ(result.getNodeValue(n[1]), 9.0);
  EXPECT_EQ(result.nodeStore().storedCount(), 1u);
}

TEST(Algorithms, ReachableSubGraphParameters) {
  std::vector<node> n;
  auto g = test::treeFromParents(TREE, &n);
  BooleanProperty start(g.get()), result(g.get());
  start.setNodeValue(n[2], true);
  // Node 0 is not reachable from node 2 along outgoing edges, so its mark would not be part of a
  // proper answer; finding it still set shows that the refused run did not clear the result.
  result.setNodeValue(n[0], true);
  // The auto parameters keep each argument's exact type, so 1 and 1u are stored as different
  // types. The accepted ones are unsigned int for the distance, int for the direction and
  // BooleanProperty* for the starting nodes.
  auto params = [&](auto distance, auto direction, auto starting) {
    DataSet ds;
    ds.set(names::DISTANCE_PARAMETER, distance);
    ds.set(names::DIRECTION_PARAMETER, direction);
    ds.set(names::STARTING_NODES_PARAMETER, starting);
    return ds;
  };
  struct Case {
    const char* what;
    DataSet ds;
    bool withParams;
  };
  DataSet missing;
  missing.set(names::DISTANCE_PARAMETER, 1u);
  missing.set(names::DIRECTION_PARAMETER, 0);
  std::vector<Case> cases{
      {"no parameters", DataSet(), false},
      {"missing startingnodes", missing, true},
      {"int distance", params(1, 0, &start), true},
      {"unsigned direction", params(1u, 0u, &start), true},
      {"direction 3", params(1u, 3, &start), true},
      {"null startingnodes", params(1u, 0, (BooleanProperty*)nullptr), true},
      {"mistyped startingnodes", params(1u, 0, (PropertyInterface*)&start), true}};
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string err;
    // Without parameters a null pointer is passed, not an empty DataSet.
    EXPECT_FALSE(g->applyPropertyAlgorithm("Reachable Sub-Graph", &result, err, nullptr,
                                           k.withParams ? &k.ds : nullptr));
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(result.getNodeValue(n[0]));
  }
}

TEST(Algorithms, ReachableSubGraphFollowsTheDirection) {
  std::vector<node> n;
  auto g = test::treeFromParents(TREE, &n);
  auto e = [&](int a, int b) { return g->existEdge(n[a], n[b]); };
  BooleanProperty start(g.get());
  start.setNodeValue(n[1], true);
  struct Case {
    unsigned int distance;
    int direction;
    std::vector<int> nodes;
    std::vector<std::pair<int, int>> edges;
  };
  // Direction 0 follows outgoing edges, 1 incoming ones and 2 both. From node 1, distance 2 with
  // direction 2 goes up to 0 and down again to 2, but node 5 is three steps away. Node 6 is four
  // steps away, so the last distance takes in the whole tree.
  for (const Case& k :
       {Case{0, 2, {1}, {}}, Case{1, 0, {1, 3, 4}, {{1, 3}, {1, 4}}}, Case{1, 1, {0, 1}, {{0, 1}}},
        Case{2, 2, {0, 1, 2, 3, 4}, {{0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        Case{
            1000000, 2, {0, 1, 2, 3, 4, 5, 6}, {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {5, 6}}}}) {
    SCOPED_TRACE(testing::Message() << k.distance << " " << k.direction);
    BooleanProperty result(g.get());
    // Starting with everything selected makes the run clear what it does not reach; leftovers
    // would fail the checks.
    result.setAllNodeValue(true);
    result.setAllEdgeValue(true);
    DataSet ds;
    ds.set(names::DISTANCE_PARAMETER, k.distance);
    ds.set(names::DIRECTION_PARAMETER, k.direction);
    ds.set(names::STARTING_NODES_PARAMETER, &start);
    std::string err;
    ASSERT_TRUE(g->applyPropertyAlgorithm("Reachable Sub-Graph", &result, err, nullptr, &ds));
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(result.getNodeValue(n[i]),
                std::find(k.nodes.begin(), k.nodes.end(), i) != k.nodes.end())
          << i;
    // The count together with the check of each expected edge proves that exactly those edges are
    // selected; either alone would miss a surplus or a wrong edge.
    int selectedEdges = 0;
    forEach(g->getEdges(), [&](edge x) { selectedEdges += result.getEdgeValue(x); });
    EXPECT_EQ(selectedEdges, int(k.edges.size()));
    for (auto& p : k.edges) EXPECT_TRUE(result.getEdgeValue(e(p.first, p.second)));
  }
}

TEST(TreeTest, Cases) {
  struct Case {
    const char* what;
    std::vector<int> parents;
    std::vector<std::pair<int, int>> extraEdges;
    bool tree;
  };
  // In "cycle beside the root", 2 and 3 point at each other. Node 0 is the only node without a
  // parent, the others have one each, and there are 3 edges for 4 nodes, so counting is not
  // enough: only reachability from the root tells it from a tree.
  for (const Case& k :
       {Case{"single node", {-1}, {}, true}, Case{"small tree", TREE, {}, true},
        Case{"forest", {-1, 0, -1}, {}, false}, Case{"two parents", {-1, 0, 0}, {{1, 2}}, false},
        Case{"parallel edge", {-1, 0}, {{0, 1}}, false},
        Case{"cycle below the root", {-1, 0, 1, 2}, {{3, 1}}, false},
        Case{"cycle beside the root", {-1, 0, -1, 2}, {{3, 2}}, false},
        Case{"cycle only", {-1, 0}, {{1, 0}}, false},
        Case{"self loop", {-1, 0}, {{1, 1}}, false}}) {
    SCOPED_TRACE(k.what);
    std::vector<node> n;
    auto g = test::treeFromParents(k.parents, &n);
    for (auto& p : k.extraEdges) g->addEdge(n[p.first], n[p.second]);
    EXPECT_EQ(TreeTest::isTree(g.get()), k.tree);
  }
  EXPECT_FALSE(TreeTest::isTree(nullptr));
  std::unique_ptr<Graph> empty(newGraph());
  EXPECT_FALSE(TreeTest::isTree(empty.get()));
  // A tree with a deleted node in the middle of its ids is still read right.
  std::vector<node> n;
  auto g = test::treeFromParents({-1, 0, 0, 2}, &n);
  g->delNode(n[1]);
  EXPECT_TRUE(TreeTest::isTree(g.get()));
  // Deleting node 2 takes its edges along, which leaves 0 and 3 unconnected: two roots, so no
  // tree.
  g->delNode(n[2]);
  EXPECT_FALSE(TreeTest::isTree(g.get()));
}

}  // namespace
