// Reordering children: setOrder's checks, sortByKey's stable order from the
// creation order, restore(), and what follows the order (iterators, the
// sub-graphs, whole-graph passes, later edits) and what does not (edge ids,
// ends, parents, values).
#include <gtest/gtest.h>

#include <vornis/ChildOrder.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GraphEvent.h>
#include <vornis/TreeTest.h>
#include <cmath>
#include <random>

#include "TestHelpers.h"

namespace vornis {
namespace {

std::vector<unsigned> childIds(const Graph& g, node n) {
  std::vector<unsigned> ids;
  forEach(g.getOutNodes(n), [&](node c) { ids.push_back(c.id); });
  return ids;
}

std::vector<edge> outEdges(const Graph& g, node n) {
  return test::collect(g.getOutEdges(n));
}

// Counts the REORDER_EDGES events a graph sends, and the node of the last.
struct OrderEvents : Observable {
  int count = 0;
  node last;
  void treatEvent(const Event& event) override {
    const auto* e = dynamic_cast<const GraphEvent*>(&event);
    if (e && e->getType() == GraphEvent::REORDER_EDGES) ++count, last = e->getNode();
  }
};

// 0 -> {1, 2, 3, 4}, 1 -> {5, 6}
std::unique_ptr<Graph> smallTree(std::vector<node>& nodes) {
  return test::treeFromParents({-1, 0, 0, 0, 0, 1, 1}, &nodes);
}

TEST(ChildOrder, SetOrderTakesAPermutationOfTheOutEdgesAndNothingElse) {
  std::vector<node> nodes;
  auto g = smallTree(nodes);
  const std::vector<edge> e = outEdges(*g, nodes[0]);
  const edge otherNodes = outEdges(*g, nodes[1])[0];
  struct Case {
    const char* what;
    std::vector<edge> order;
  } refused[] = {
      {"too few", {e[0], e[1], e[2]}},
      {"too many", {e[0], e[1], e[2], e[3], e[3]}},
      {"one twice", {e[0], e[1], e[2], e[2]}},
      {"another node's edge", {e[0], e[1], e[2], otherNodes}},
      {"an invalid edge", {e[0], e[1], e[2], edge()}},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(ChildOrder::setOrder(g.get(), nodes[0], c.order)) << c.what;
    EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{1, 2, 3, 4})) << c.what;
  }
  EXPECT_FALSE(ChildOrder::setOrder(g.get(), node(77), {})) << "not a node";
  EXPECT_FALSE(ChildOrder::setOrder(nullptr, nodes[0], e));

  OrderEvents events;
  g->addListener(&events);
  ASSERT_TRUE(ChildOrder::setOrder(g.get(), nodes[0], {e[3], e[1], e[0], e[2]}));
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{4, 2, 1, 3}));
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(events.last, nodes[0]);
  // The same order again changes nothing and says nothing.
  ASSERT_TRUE(ChildOrder::setOrder(g.get(), nodes[0], {e[3], e[1], e[0], e[2]}));
  EXPECT_EQ(events.count, 1);
  // Edges keep their ids and ends; parents stay.
  EXPECT_EQ(g->source(e[3]), nodes[0]);
  EXPECT_EQ(g->target(e[3]), nodes[4]);
  EXPECT_EQ(test::collect(g->getInNodes(nodes[4])), std::vector<node>{nodes[0]});
  EXPECT_TRUE(TreeTest::isTree(g.get()));
  g->removeListener(&events);
}

TEST(ChildOrder, SortByKeyIsStableFromTheCreationOrderAndPutsNaNLast) {
  std::vector<node> nodes;
  auto g = smallTree(nodes);
  // Keys by id: 1 and 3 tie, 2 has none.
  const double nan = std::nan("");
  std::vector<double> keys = {0, 5, nan, 5, 1, 9, 8};
  // A first order that is not the creation order: ties must not keep it.
  std::vector<edge> e = outEdges(*g, nodes[0]);
  ASSERT_TRUE(ChildOrder::setOrder(g.get(), nodes[0], {e[2], e[1], e[0], e[3]}));
  OrderEvents events;
  g->addListener(&events);
  ASSERT_TRUE(ChildOrder::sortByKey(g.get(), keys));
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{4, 1, 3, 2}));
  EXPECT_EQ(childIds(*g, nodes[1]), (std::vector<unsigned>{6, 5}));
  EXPECT_EQ(events.count, 1);
  EXPECT_FALSE(events.last.isValid()) << "one event for the whole pass";
  // A key vector too short: the ids beyond it go last, in creation order.
  ASSERT_TRUE(ChildOrder::sortByKey(g.get(), {0, 9, 9, 1}));
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{3, 1, 2, 4}));
  EXPECT_EQ(childIds(*g, nodes[1]), (std::vector<unsigned>{5, 6}));
  ASSERT_TRUE(ChildOrder::restore(g.get()));
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{1, 2, 3, 4}));
  const int before = events.count;
  ASSERT_TRUE(ChildOrder::restore(g.get()));
  EXPECT_EQ(events.count, before) << "nothing to change, nothing said";
  g->removeListener(&events);
}

TEST(ChildOrder, SubGraphsAndLaterEditsFollowTheNewOrder) {
  std::vector<node> nodes;
  auto g = smallTree(nodes);
  Graph* part = g->addSubGraph();
  for (unsigned i : {0u, 2u, 3u, 4u}) part->addNode(nodes[i]);
  for (edge e : outEdges(*g, nodes[0]))
    if (part->isElement(g->target(e))) part->addEdge(e);
  ASSERT_TRUE(ChildOrder::sortByKey(part, {0, 4, 3, 2, 1}));  // the root is reordered
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{4, 3, 2, 1}));
  EXPECT_EQ(childIds(*part, nodes[0]), (std::vector<unsigned>{4, 3, 2}));
  // Edits after a sort: an addition goes last, a deletion keeps the rest.
  node late = g->addNode();
  g->addEdge(nodes[0], late);
  g->delNode(nodes[3]);
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{4, 2, 1, late.id}));
  EXPECT_EQ(childIds(*part, nodes[0]), (std::vector<unsigned>{4, 2}));
  ASSERT_TRUE(ChildOrder::restore(g.get()));
  EXPECT_EQ(childIds(*g, nodes[0]), (std::vector<unsigned>{1, 2, 4, late.id}));
}

// A large random tree sorted by random keys, then by others, then restored:
// every list is sorted with ties in edge order, and the tree stays a tree
// with the same parents.
TEST(ChildOrder, ManyListsOfEveryShapeSortAndRestore) {
  std::mt19937 random(7);
  const unsigned count = 20000;
  std::vector<int> parents(count, -1);
  for (unsigned i = 1; i < count; ++i)
    parents[i] = int(i < 100 ? 0 : random() % 3 == 0 ? i - 1 : random() % i);
  std::vector<node> nodes;
  auto g = test::treeFromParents(parents, &nodes);
  std::vector<std::vector<unsigned>> creation(count);
  for (unsigned i = 0; i < count; ++i) creation[i] = childIds(*g, nodes[i]);
  for (int round = 0; round < 3; ++round) {
    std::vector<double> keys(count);
    for (double& k : keys) k = double(random() % (round == 0 ? 4 : 1000));
    ASSERT_TRUE(ChildOrder::sortByKey(g.get(), keys));
    for (unsigned i = 0; i < count; ++i) {
      const std::vector<edge> e = outEdges(*g, nodes[i]);
      for (size_t k = 1; k < e.size(); ++k) {
        const double a = keys[g->target(e[k - 1]).id], b = keys[g->target(e[k]).id];
        ASSERT_TRUE(a < b || (a == b && e[k - 1].id < e[k].id)) << "node " << i;
      }
    }
    for (unsigned i = 1; i < count; ++i)
      ASSERT_EQ(test::collect(g->getInNodes(nodes[i]))[0].id, unsigned(parents[i]));
  }
  ASSERT_TRUE(ChildOrder::restore(g.get()));
  for (unsigned i = 0; i < count; ++i) ASSERT_EQ(childIds(*g, nodes[i]), creation[i]);
  EXPECT_TRUE(TreeTest::isTree(g.get()));
}

}  // namespace
}  // namespace vornis
