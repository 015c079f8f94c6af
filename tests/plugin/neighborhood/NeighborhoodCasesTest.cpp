// The edge cases of NodeNeighborhoodView that matter: the navigator's own
// configuration, the shapes the walk meets (no children, parallel edges,
// self-loops, both directions), distances, the limit with and without a
// property, the distance change, iterator lifetime, elements the view does
// not list, and bad centres.
#include <gtest/gtest.h>
#include <pthread.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <cmath>
#include <limits>

#include "NeighborhoodModel.h"
#include "NeighborhoodTestSupport.h"
#include "NodeNeighborhoodView.h"

using neighborhood_test::drain;
using neighborhood_test::graphWithNodes;
using vornis::edge;
using vornis::Graph;
using vornis::node;
using NodeList = std::vector<node>;
using EdgeList = std::vector<edge>;
using NodeCache = std::map<unsigned int, NodeList>;
using EdgeCache = std::map<unsigned int, EdgeList>;

namespace {

// Ancestors are found through IN, children through OUT. IN_OUT does both, with the in walk ahead
// of the out walk, which fixes the list orders expected below.
constexpr auto IN = NodeNeighborhoodView::IN_NEIGHBORS;
constexpr auto OUT = NodeNeighborhoodView::OUT_NEIGHBORS;
constexpr auto IN_OUT = NodeNeighborhoodView::IN_OUT_NEIGHBORS;

/// The navigator's view: the centre, its children and the edge to each.
NodeNeighborhoodView* navigatorView(Graph* graph, node centre) {
  // Distance 1 stops at the children, the first false picks the walk rather than the reachable
  // way, and limit 0 keeps all children. The caller owns the returned view.
  return new NodeNeighborhoodView(graph, centre, OUT, 1, false, "", 0);
}

// p -> c; c -> x1, x2, x3; x1 -> y.
class NavigatorTree : public testing::Test {
 protected:
  // Nodes and edges are added in the order in which the tests expect them listed, so reordering
  // these lines changes the expected lists.
  void SetUp() override {
    graph = graphWithNodes(6, n);
    p = n[0], c = n[1], x1 = n[2], x2 = n[3], x3 = n[4], y = n[5];
    pc = graph->addEdge(p, c);
    e1 = graph->addEdge(c, x1);
    e2 = graph->addEdge(c, x2);
    e3 = graph->addEdge(c, x3);
    x1y = graph->addEdge(x1, y);
  }
  // Must outlive the views that decorate it. They are locals of the test bodies, so they are gone
  // before the fixture releases the graph.
  neighborhood_test::GraphPtr graph;
  NodeList n;
  node p, c, x1, x2, x3, y;
  edge pc, e1, e2, e3, x1y;
};

// y lies two steps from c, beyond distance 1, and pc enters c, so an OUT walk does not follow it.
TEST_F(NavigatorTree, ListsTheCentreItsChildrenAndTheEdgesToThem) {
  std::unique_ptr<NodeNeighborhoodView> view(navigatorView(graph.get(), c));
  EXPECT_EQ(drain(view->getNodes()), (NodeList{c, x1, x2, x3}));
  EXPECT_EQ(drain(view->getEdges()), (EdgeList{e1, e2, e3}));
  EXPECT_EQ(drain(view->getOutNodes(c)), (NodeList{x1, x2, x3}));
  EXPECT_EQ(view->outdeg(c), 3u);
  // In the graph c has the incoming edge pc. Degrees count the view's own edges, hence 0.
  EXPECT_EQ(view->indeg(c), 0u);
  for (node x : {x1, x2, x3}) {
    EXPECT_EQ(view->outdeg(x), 0u);  // the grandchild y is not listed
    EXPECT_EQ(drain(view->getInNodes(x)), (NodeList{c}));
  }
  EXPECT_EQ(view->numberOfNodes(), 4u);
  EXPECT_EQ(view->numberOfEdges(), 3u);
  EXPECT_EQ(view->getOneNode(), c);
  EXPECT_EQ(view->getOneEdge(), e1);
  // The caches map a key to the ring of nodes or edges found under it. The centre is listed by the
  // view but is not part of the ring.
  EXPECT_EQ(view->nodeCacheForTests(), (NodeCache{{1, {x1, x2, x3}}}));
  EXPECT_EQ(view->edgeCacheForTests(), (EdgeCache{{1, {e1, e2, e3}}}));
}

// Holding the view as a Graph pointer checks that the overrides are reached through the base
// interface, which is how a host would call them.
TEST_F(NavigatorTree, HostQueriesThroughTheGraphInterfaceSeeTheView) {
  std::unique_ptr<Graph> view(navigatorView(graph.get(), c));
  EXPECT_EQ(view->getRoot(), view.get());
  EXPECT_EQ(view->getSource(), c);  // the parent p is not listed
  EXPECT_EQ(view->getOneNode(), c);
  EXPECT_EQ(view->getOneEdge(), e1);
  // What the decorator leaves to the decorated graph.
  EXPECT_EQ(view->source(e2), c);
  // x1y and pc lie outside the view, so these answers can come only from the decorated graph.
  EXPECT_EQ(view->target(x1y), y);
  EXPECT_EQ(view->existEdge(p, c, true), pc);
}

TEST_F(NavigatorTree, ElementsTheViewDoesNotListAnswerAsAbsent) {
  // Must exist before the view is built. Its absence then shows that the view holds the edges it
  // walked, not all edges between its listed nodes.
  const edge x1x2 = graph->addEdge(x1, x2);  // joins two listed nodes, not walked
  std::unique_ptr<NodeNeighborhoodView> view(navigatorView(graph.get(), c));
  for (node v : {p, y}) {
    EXPECT_FALSE(view->isElement(v));
    EXPECT_EQ(view->deg(v), 0u);
    EXPECT_TRUE(drain(view->getInOutEdges(v)).empty());
  }
  for (edge e : {pc, x1y, x1x2}) EXPECT_FALSE(view->isElement(e));
  // In the graph x1 has two outgoing edges, x1y and x1x2. Neither was walked, so the view gives
  // none.
  EXPECT_TRUE(drain(view->getOutEdges(x1)).empty());
  EXPECT_EQ(drain(view->getInEdges(x2)), (EdgeList{e2}));
  // Lookups by ends and the ends of an edge bypass the lists, so an edge that isElement denies can
  // still be found here.
  EXPECT_EQ(view->existEdge(x1, x2, true), x1x2);
  EXPECT_EQ(view->source(x1y), x1);
  EXPECT_EQ(view->target(pc), c);
  // A default-constructed node is invalid, and 999999 is an id this six-node graph does not
  // contain. Both have to give empty answers.
  for (node bad : {node(), node(999999)}) {
    EXPECT_FALSE(view->isElement(bad));
    EXPECT_EQ(view->deg(bad), 0u);
    EXPECT_TRUE(drain(view->getInOutNodes(bad)).empty());
  }
  EXPECT_FALSE(view->isElement(edge()));
}

// The iterators are created at distance 2 and read after the view has shrunk and been deleted, so
// they cannot depend on the view's current lists or on its lifetime.
TEST_F(NavigatorTree, IteratorsOutliveShrinksAndTheViewItself) {
  auto* view = navigatorView(graph.get(), c);
  // Growing to 2 adds y and x1y, the elements whose later loss from the view the iterators must
  // not notice.
  view->updateWithDistance(2);
  vornis::Iterator<node>* nodes = view->getNodes();
  vornis::Iterator<edge>* outOfX1 = view->getOutEdges(x1);
  view->updateWithDistance(1);
  EXPECT_EQ(view->numberOfNodes(), 4u);
  // Deleting through the base pointer relies on Graph having a virtual destructor.
  delete static_cast<Graph*>(view);  // as the navigator deletes it
  EXPECT_EQ(drain(nodes), (NodeList{c, x1, x2, x3, y}));
  EXPECT_EQ(drain(outOfX1), (EdgeList{x1y}));
  EXPECT_EQ(graph->numberOfNodes(), 6u);  // the decorated graph is untouched
}

// The edge list is fixed when the view is built, but the ends of a listed edge are looked up in
// the graph at query time. Deleting e1 and e3 therefore leaves three listed edges, of which only
// e2 still starts at c.
TEST_F(NavigatorTree, RemovedGraphEdgesStayListedAndTouchOnlyTheInvalidNode) {
  std::unique_ptr<NodeNeighborhoodView> view(navigatorView(graph.get(), c));
  graph->delEdge(e1);
  graph->delNode(x3);  // takes e3 with it
  EXPECT_EQ(drain(view->getEdges()), (EdgeList{e1, e2, e3}));
  EXPECT_EQ(drain(view->getOutNodes(c)), (NodeList{x2}));
  // x1 is still in the graph, but e1 no longer ends there, so nothing enters it.
  EXPECT_EQ(view->indeg(x1), 0u);
  // The decorated graph gives a deleted edge invalid ends: the lists answer
  // the invalid node with those edges, in list order.
  const node none;
  EXPECT_EQ(drain(view->getInEdges(none)), (EdgeList{e1, e3}));
  EXPECT_EQ(drain(view->getOutEdges(none)), (EdgeList{e1, e3}));
  // The in list comes first and the out list after it, so both dead edges appear twice. This
  // matches deg, which is 2 + 2 = 4.
  EXPECT_EQ(drain(view->getInOutEdges(none)), (EdgeList{e1, e3, e1, e3}));
  EXPECT_EQ(drain(view->getInNodes(none)), (NodeList{none, none}));
  EXPECT_EQ(drain(view->getOutNodes(none)), (NodeList{none, none}));
  EXPECT_EQ(view->indeg(none), 2u);
  EXPECT_EQ(view->outdeg(none), 2u);
  EXPECT_EQ(view->deg(none), 4u);
  EXPECT_FALSE(view->isElement(none)) << "the invalid node is not listed";
}

// The one edge enters the centre, so an OUT walk from it finds nothing.
TEST(NeighborhoodView, CentreWithoutChildren) {
  NodeList n;
  auto graph = graphWithNodes(2, n);
  graph->addEdge(n[0], n[1]);
  NodeNeighborhoodView view(graph.get(), n[1], OUT, 1, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{n[1]}));
  EXPECT_EQ(view.numberOfNodes(), 1u);
  EXPECT_EQ(view.numberOfEdges(), 0u);
  EXPECT_EQ(view.getOneNode(), n[1]);
  EXPECT_FALSE(view.getOneEdge().isValid());
  // A walk that finds nothing leaves no key at all, rather than key 1 with an empty ring.
  EXPECT_TRUE(view.nodeCacheForTests().empty());
  EXPECT_TRUE(view.edgeCacheForTests().empty());
}

TEST(NeighborhoodView, CentresOutsideTheGraphAreListedAlone) {
  NodeList n;
  auto graph = graphWithNodes(3, n);
  graph->addEdge(n[0], n[1]);
  // Copied before the deletion so that the loop can use the handle of a node that once belonged to
  // the graph.
  const node deleted = n[2];
  graph->delNode(deleted);
  // Invalid, unknown to the graph, deleted from it.
  for (node centre : {node(), node(4000000), deleted}) {
    SCOPED_TRACE(centre.id);
    // Both directions and two steps give the walk every chance to find a neighbour, and it must
    // still end with the centre alone.
    NodeNeighborhoodView walked(graph.get(), centre, IN_OUT, 2, false, "", 0);
    EXPECT_EQ(drain(walked.getNodes()), (NodeList{centre}));
    EXPECT_EQ(walked.numberOfNodes(), 1u);
    EXPECT_EQ(walked.getOneNode(), centre);
    EXPECT_TRUE(walked.isElement(centre));
    EXPECT_EQ(walked.numberOfEdges(), 0u);
    EXPECT_FALSE(walked.getOneEdge().isValid());
    EXPECT_EQ(walked.deg(centre), 0u);
    // Growing further must not fail on such a centre either, nor add anything to the list.
    walked.updateWithDistance(3);
    EXPECT_EQ(drain(walked.getNodes()), (NodeList{centre}));
    // With a limit, by list order and by value, the centre stays too.
    NodeNeighborhoodView truncated(graph.get(), centre, OUT, 1, false, "", 1);
    EXPECT_EQ(drain(truncated.getNodes()), (NodeList{centre}));
    NodeNeighborhoodView selected(graph.get(), centre, OUT, 1, false, "weight", 1);
    EXPECT_EQ(drain(selected.getNodes()), (NodeList{centre}));
    // The reachable way lists what the algorithm selects among the graph's
    // nodes, which a centre outside it never is.
    NodeNeighborhoodView reachable(graph.get(), centre, IN_OUT, 2, true, "", 0);
    EXPECT_EQ(reachable.numberOfNodes(), 0u);
    EXPECT_FALSE(reachable.getOneNode().isValid());
  }
}

// Which of the two parallel edges is listed is not fixed here. The expectation asks existEdge for
// it, so the test holds whichever one the graph returns.
TEST(NeighborhoodView, ParallelEdgesGiveOneChildAndTheEdgeExistEdgeReturns) {
  NodeList n;
  auto graph = graphWithNodes(2, n);
  graph->addEdge(n[0], n[1]);
  graph->addEdge(n[0], n[1]);
  NodeNeighborhoodView view(graph.get(), n[0], OUT, 1, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{n[0], n[1]}));
  EXPECT_EQ(drain(view.getEdges()), (EdgeList{graph->existEdge(n[0], n[1], true)}));
  EXPECT_EQ(view.outdeg(n[0]), 1u);
}

// The loop both leaves and enters n[0], so it counts once in each direction. The degree is 1 + 1 =
// 2 although a single edge is listed.
TEST(NeighborhoodView, SelfLoopIsListedOnceAndCountsTwice) {
  NodeList n;
  auto graph = graphWithNodes(1, n);
  const edge loop = graph->addEdge(n[0], n[0]);
  NodeNeighborhoodView view(graph.get(), n[0], OUT, 1, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{n[0]}));
  EXPECT_EQ(drain(view.getEdges()), (EdgeList{loop}));
  EXPECT_TRUE(view.nodeCacheForTests().empty());  // the centre is never cached
  EXPECT_EQ(view.edgeCacheForTests(), (EdgeCache{{1, {loop}}}));
  EXPECT_EQ(view.indeg(n[0]), 1u);
  EXPECT_EQ(view.outdeg(n[0]), 1u);
  EXPECT_EQ(view.deg(n[0]), 2u);
  EXPECT_EQ(drain(view.getInOutEdges(n[0])), (EdgeList{loop, loop}));
  EXPECT_EQ(drain(view.getInOutNodes(n[0])), (NodeList{n[0], n[0]}));
}

// The in walk runs first, so the edge called in is listed first although it was added second. The
// out walk then meets n[1] again and adds its edge but not the node.
TEST(NeighborhoodView, InOutListsANodeReachedBothWaysOnceUnderTheInWalk) {
  NodeList n;
  auto graph = graphWithNodes(2, n);
  const edge out = graph->addEdge(n[0], n[1]);
  const edge in = graph->addEdge(n[1], n[0]);
  NodeNeighborhoodView view(graph.get(), n[0], IN_OUT, 1, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{n[0], n[1]}));
  EXPECT_EQ(drain(view.getEdges()), (EdgeList{in, out}));
  EXPECT_EQ(view.nodeCacheForTests(), (NodeCache{{1, {n[1]}}}));
  EXPECT_EQ(view.edgeCacheForTests(), (EdgeCache{{1, {in, out}}}));
}

// r -> p -> c -> k, p -> s: the ancestors of c and their keys.
TEST(NeighborhoodView, InNeighborsAtDistanceTwoKeysTheNearestRingHighest) {
  // Keys count the distance still left. The step from c finds p with 2 left, and the step from p
  // finds r with 1 left, so the ring next to the centre has the highest key. k and s are not
  // ancestors of c and stay out.
  NodeList n;
  auto graph = graphWithNodes(5, n);
  const node r = n[0], p = n[1], c = n[2], k = n[3], s = n[4];
  const edge rp = graph->addEdge(r, p);
  const edge pc = graph->addEdge(p, c);
  graph->addEdge(c, k);
  graph->addEdge(p, s);
  NodeNeighborhoodView view(graph.get(), c, IN, 2, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{c, p, r}));
  EXPECT_EQ(drain(view.getEdges()), (EdgeList{pc, rp}));
  EXPECT_EQ(view.nodeCacheForTests(), (NodeCache{{1, {r}}, {2, {p}}}));
  EXPECT_EQ(view.edgeCacheForTests(), (EdgeCache{{1, {rp}}, {2, {pc}}}));
}

// The first step is taken whatever the distance, and its ring is filed under the distance left,
// here 0. n[3] is two steps away and stays out. The reachable way differs: at distance 0 it lists
// the centre alone.
TEST(NeighborhoodView, DistanceZeroStillListsTheDirectNeighboursUnderKeyZero) {
  NodeList n;
  auto graph = graphWithNodes(4, n);
  const edge a = graph->addEdge(n[0], n[1]);
  const edge b = graph->addEdge(n[0], n[2]);
  graph->addEdge(n[1], n[3]);
  NodeNeighborhoodView view(graph.get(), n[0], OUT, 0, false, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{n[0], n[1], n[2]}));
  EXPECT_EQ(view.nodeCacheForTests(), (NodeCache{{0, {n[1], n[2]}}}));
  EXPECT_EQ(view.edgeCacheForTests(), (EdgeCache{{0, {a, b}}}));
}

// A centre with k children x[1..k] (x[0] is the centre), each with one
// grandchild; values of "w" per node when given.
struct Star {
  neighborhood_test::GraphPtr graph;
  NodeList x, grandchildren;
  EdgeList toChild;
  // toChild[i - 1] is the edge to x[i], an offset the limit test relies on. The grandchildren are
  // created last, so x holds just the centre and its children.
  explicit Star(unsigned int k) {
    graph = graphWithNodes(k + 1, x);
    for (unsigned int i = 1; i <= k; ++i) toChild.push_back(graph->addEdge(x[0], x[i]));
    for (unsigned int i = 1; i <= k; ++i) {
      grandchildren.push_back(graph->addNode());
      graph->addEdge(x[i], grandchildren.back());
    }
  }
  // Index 0 is the centre, so values[i] belongs to x[i]. Nodes past the end of values are left as
  // they are.
  void setValues(const std::vector<double>& values) {
    auto* w = graph->getProperty<vornis::DoubleProperty>("w");
    for (std::size_t i = 0; i < values.size(); ++i) w->setNodeValue(x[i], values[i]);
  }
};

// values fills the property "w", while propertyName is what the view is asked to use. They are
// separate so that a case can name a property of another type or one that does not exist.
struct LimitCase {
  const char* name;
  unsigned int children;
  std::vector<double> values;  // centre first; empty for no property
  std::string propertyName;
  int nbNodes;
  std::vector<unsigned int> listed;  // indexes into Star::x, in list order
};

class NeighborhoodLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(NeighborhoodLimit, KeepsTheExpectedNodesAndOnlyTheirEdges) {
  const LimitCase& tc = GetParam();
  Star star(tc.children);
  if (!tc.values.empty()) star.setValues(tc.values);
  // Present in all cases, so that the one naming "flag" finds a property that is not a
  // DoubleProperty.
  star.graph->getProperty<vornis::BooleanProperty>("flag");
  NodeNeighborhoodView view(star.graph.get(), star.x[0], OUT, 1, false, tc.propertyName,
                            tc.nbNodes);
  NodeList expectedNodes;
  EdgeList expectedEdges;
  for (unsigned int i : tc.listed) expectedNodes.push_back(star.x[i]);
  // Edges are expected in the order they were added, not in the order of the listed nodes. With
  // listed {0, 2, 1} the nodes are x[0], x[2], x[1], but the edges are those to x[1] and then
  // x[2].
  for (unsigned int i = 1; i <= tc.children; ++i)
    if (std::find(tc.listed.begin(), tc.listed.end(), i) != tc.listed.end())
      expectedEdges.push_back(star.toChild[i - 1]);
  EXPECT_EQ(drain(view.getNodes()), expectedNodes);
  EXPECT_EQ(drain(view.getEdges()), expectedEdges);
  // Truncation leaves the caches alone; selection rewrites the node ring.
  const bool selects = !tc.values.empty() || tc.propertyName == "absent";
  // at(1) throws if the ring is missing, so each case needs at least one child.
  const NodeList ring = view.nodeCacheForTests().at(1);
  if (selects)
    EXPECT_EQ(ring, NodeList(expectedNodes.begin() + 1, expectedNodes.end()));
  else
    EXPECT_EQ(ring.size(), tc.children);
  // The edge ring keeps the edges to dropped children as well. Dropping them affects the listed
  // edges, not this cache.
  EXPECT_EQ(view.edgeCacheForTests().at(1), star.toChild);
}

// Selection takes the nbNodes + 1 smallest values, ties in list order, and lists the centre first
// even if it was not taken. In CountsTheCentreWhenMet the limit 2 takes three: the centre (0), x2
// (1) and x1 (2), where x1 beats the equal x3 by order. Truncation keeps the centre and the first
// nbNodes children.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighborhoodLimit,
    testing::Values(LimitCase{"TruncatesToTheFirstChildren", 5, {}, "", 3, {0, 1, 2, 3}},
                    LimitCase{"DropsNothingBelowTheLimit", 2, {}, "", 3, {0, 1, 2}},
                    LimitCase{"NoLimitAtZero", 3, {}, "", 0, {0, 1, 2, 3}},
                    LimitCase{"NoLimitBelowZero", 3, {}, "", -2, {0, 1, 2, 3}},
                    // Ascending: x2 (1), x3 (1), the centre (3), x1 (5); two are taken.
                    LimitCase{"SelectsTheSmallestValues", 3, {3, 5, 1, 1}, "w", 1, {0, 2, 3}},
                    LimitCase{"CountsTheCentreWhenMet", 4, {0, 2, 1, 2, 3}, "w", 2, {0, 2, 1}},
                    LimitCase{"AnotherTypeTruncates", 4, {}, "flag", 2, {0, 1, 2}},
                    LimitCase{"AMissingNameSelectsInListOrder", 4, {}, "absent", 2, {0, 1, 2}}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(NeighborhoodView, AMissingPropertyNameCreatesALocalDoubleProperty) {
  Star star(2);
  Graph* sub = star.graph->addSubGraph();
  // The subgraph gets the centre and its children without the grandchildren. Nodes go in before
  // the edges that join them.
  for (node v : star.x) sub->addNode(v);
  for (edge e : star.toChild) sub->addEdge(e);
  NodeNeighborhoodView view(sub, star.x[0], OUT, 1, false, "fresh", 1);
  // The property has to be created on the graph the view was given, not on the parent graph above
  // it.
  EXPECT_TRUE(sub->existLocalProperty("fresh"));
  EXPECT_FALSE(star.graph->existProperty("fresh"));
  EXPECT_NE(dynamic_cast<vornis::DoubleProperty*>(sub->getProperty("fresh")), nullptr);
}

TEST(NeighborhoodView, NotANumberValuesSortLastWithoutHarm) {
  Star star(3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares false with every number, so a plain less-than gives no valid sort order. With NaN
  // last, limit 1 takes two nodes, x2 (0) and the centre (1), and x1 and x3 are dropped.
  star.setValues({1, nan, 0, nan});
  NodeNeighborhoodView view(star.graph.get(), star.x[0], OUT, 1, false, "w", 1);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{star.x[0], star.x[2]}));
}

TEST(NeighborhoodView, GrowsShrinksAndRegrowsFromTheCache) {
  Star star(2);
  NodeNeighborhoodView view(star.graph.get(), star.x[0], OUT, 1, false, "", 0);
  // Growth files the new ring under the new distance, so the grandchildren get key 2 and the
  // children keep key 1. A view built at distance 2 keys its rings the other way round.
  view.updateWithDistance(2);
  const NodeList grown{star.x[0], star.x[1], star.x[2], star.grandchildren[0],
                       star.grandchildren[1]};
  EXPECT_EQ(drain(view.getNodes()), grown);
  EXPECT_EQ(view.nodeCacheForTests().at(2), star.grandchildren);
  const EdgeList grownEdges = drain(view.getEdges());
  EXPECT_EQ(grownEdges.size(), 4u);
  EXPECT_EQ(view.outdeg(star.x[1]), 1u);

  // Shrinking takes the outer ring out of the lists and the degrees, while the cache keeps it for
  // the next growth.
  view.updateWithDistance(1);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{star.x[0], star.x[1], star.x[2]}));
  EXPECT_EQ(drain(view.getEdges()), star.toChild);
  EXPECT_EQ(view.outdeg(star.x[1]), 0u);
  EXPECT_FALSE(view.isElement(star.grandchildren[0]));

  // Back to 2 from the cache: a node added meanwhile is not walked to.
  const node late = star.graph->addNode();
  // late is two steps from the centre and a fresh walk would find it. Its absence shows that the
  // ring came from the cache.
  star.graph->addEdge(star.x[1], late);
  view.updateWithDistance(2);
  EXPECT_EQ(drain(view.getNodes()), grown);
  EXPECT_EQ(drain(view.getEdges()), grownEdges);
  EXPECT_FALSE(view.isElement(late));
  EXPECT_EQ(view.outdeg(star.x[1]), 1u);
}

TEST(NeighborhoodView, TheSameDistanceChangesNothingInTheWalkWay) {
  Star star(2);
  NodeNeighborhoodView view(star.graph.get(), star.x[0], OUT, 1, false, "", 0);
  // late becomes a direct child after the view was built. Asking for the current distance does not
  // walk again, so it stays unlisted.
  const node late = star.graph->addNode();
  star.graph->addEdge(star.x[0], late);
  view.updateWithDistance(1);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{star.x[0], star.x[1], star.x[2]}));
}

// g -> p -> c, p -> s, c -> k1 -> m, c -> k2.
TEST(NeighborhoodView, InOutGrowthReachesGrandparentSiblingsAndGrandchildren) {
  NodeList n;
  auto graph = graphWithNodes(7, n);
  const node g = n[0], p = n[1], c = n[2], s = n[3], k1 = n[4], k2 = n[5], m = n[6];
  graph->addEdge(g, p);
  graph->addEdge(p, c);
  graph->addEdge(p, s);
  graph->addEdge(c, k1);
  graph->addEdge(c, k2);
  graph->addEdge(k1, m);
  // The in walk gives p, then the out walk gives k1 and k2. Growth continues from that ring: p
  // leads to g and s, and k1 leads to m. p also leads back to c, which is not listed again.
  NodeNeighborhoodView view(graph.get(), c, IN_OUT, 1, false, "", 0);
  EXPECT_EQ(view.nodeCacheForTests(), (NodeCache{{1, {p, k1, k2}}}));
  view.updateWithDistance(2);
  EXPECT_EQ(view.nodeCacheForTests(), (NodeCache{{1, {p, k1, k2}}, {2, {g, s, m}}}));
  EXPECT_EQ(drain(view.getNodes()), (NodeList{c, p, k1, k2, g, s, m}));
  EXPECT_EQ(view.numberOfEdges(), 6u);
}

TEST(NeighborhoodView, ReachableSubGraphFollowsBothDirectionsAndRecollectsEveryTime) {
  NodeList n;
  auto graph = graphWithNodes(5, n);
  const node a = n[0], c = n[1], b = n[2], far = n[3], late = n[4];
  const edge ac = graph->addEdge(a, c);
  const edge cb = graph->addEdge(c, b);
  graph->addEdge(b, far);
  // The view is built with IN, yet b, which is reached along an outgoing edge, is listed: the
  // reachable way does not use the direction.
  NodeNeighborhoodView view(graph.get(), c, IN, 1, true, "", 0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{a, c, b}));  // the graph's order
  EXPECT_EQ(drain(view.getEdges()), (EdgeList{ac, cb}));
  EXPECT_TRUE(view.nodeCacheForTests().empty());
  const edge cl = graph->addEdge(c, late);
  // Unlike the walk, the reachable way collects again even for an unchanged distance, which is how
  // late and cl appear.
  view.updateWithDistance(1);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{a, c, b, late}));
  EXPECT_EQ(drain(view.getOutEdges(c)), (EdgeList{cb, cl}));
  view.updateWithDistance(0);
  EXPECT_EQ(drain(view.getNodes()), (NodeList{c}));
  EXPECT_TRUE(view.edgeCacheForTests().empty());
}

// Deeper walks on dense graphs, where the walk meets the same nodes along
// many paths, agree with the plain model too.
TEST(NeighborhoodView, DeepWalksOnDenseGraphsAgreeWithThePlainWalk) {
  NodeList n;
  auto graph = graphWithNodes(6, n);
  // Leaves out the pairs where i + j is divisible by 4, which is 9 of 36, and adds the other 27
  // edges, self-loops on nodes 1, 3 and 5 included. Node 2 has an edge to each of the other five,
  // so deeper steps keep meeting nodes already found.
  for (unsigned int i = 0; i < 6; ++i)
    for (unsigned int j = 0; j < 6; ++j)
      if ((i * 7 + j * 3) % 4 != 0) graph->addEdge(n[i], n[j]);
  for (auto type : {IN, OUT, IN_OUT})
    for (unsigned int dist : {4u, 5u}) {
      NodeNeighborhoodView view(graph.get(), n[2], type, dist, false, "", 0);
      // The model gets the same arguments as the view. Lists are compared in order and caches by
      // key, so a walk that finds the right set in another order fails.
      NeighborhoodModel model(graph.get(), n[2], type, dist, false, "", 0);
      EXPECT_EQ(drain(view.getNodes()), model.nodes);
      EXPECT_EQ(drain(view.getEdges()), model.edges);
      EXPECT_EQ(view.nodeCacheForTests(), model.nodesAtDist);
      EXPECT_EQ(view.edgeCacheForTests(), model.edgesAtDist);
    }
}

// A walk as deep as a 1,000,000-node path on a 1 MiB thread stack (250,000
// in the sanitizer build, whose memory use would otherwise pass 750 MB;
// either depth would overflow that stack if the walk recursed).
#ifndef NEIGHBORHOOD_PATH_NODES
#define NEIGHBORHOOD_PATH_NODES 1000000
#endif
constexpr unsigned int PATH_NODES = NEIGHBORHOOD_PATH_NODES;

// Has the signature pthread_create expects. The node count goes back through arg, and the calling
// thread does the checking.
void* walkTheWholePath(void* arg) {
  auto* count = static_cast<unsigned int*>(arg);
  std::vector<std::pair<node, node>> ends;
  NodeList n;
  auto graph = graphWithNodes(PATH_NODES, n);
  // Writing i + 1 < n.size() avoids the unsigned wrap that n.size() - 1 would have on an empty
  // list. It yields one edge fewer than there are nodes.
  for (unsigned int i = 0; i + 1 < n.size(); ++i) ends.emplace_back(n[i], n[i + 1]);
  graph->addEdges(ends);
  // The last node is PATH_NODES - 1 steps from n[0], so this distance covers the whole path.
  NodeNeighborhoodView view(graph.get(), n[0], OUT, PATH_NODES, false, "", 0);
  *count = view.numberOfNodes();
  return nullptr;
}

TEST(NeighborhoodView, WalksALongPathOnASmallStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 1 << 20 is 1,048,576 bytes. The size has to be set before the thread is created, because it
  // applies at creation.
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  unsigned int count = 0;
  // ASSERT leaves the test on failure, so pthread_join is not called on a thread that was not
  // started.
  ASSERT_EQ(pthread_create(&thread, &attributes, walkTheWholePath, &count), 0);
  // The thread writes to count on this function's stack, so it must have finished before count is
  // read or goes out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(count, PATH_NODES);
}

}  // namespace
