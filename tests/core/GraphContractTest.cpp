// The contract every Graph implementation keeps, run over each of them
// through a table of factories: the root graph, a sub-graph (of a root with
// elements outside it), a pass-through GraphDecorator and, when the plugin
// is built, the navigator's NodeNeighborhoodView (read-only, with lists of
// its own). Each factory makes the same star: a centre with three children.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/GraphDecorator.h>
#include <vornis/GraphEvent.h>
#include <vornis/IntegerProperty.h>
#include <algorithm>
#include <functional>
#include <memory>
#include "TestHelpers.h"

#ifdef VORNIS_WITH_NEIGHBORHOOD_VIEW
#include "NodeNeighborhoodView.h"
#endif

using namespace vornis;
using vornis::test::collect;

namespace {

// The star under test, and what lies around it in the graphs it came from.
struct Subject {
  std::unique_ptr<Graph> root;     // owns every element
  std::unique_ptr<Graph> wrapper;  // a decorator over root, when there is one
  Graph* graph = nullptr;          // the implementation under test
  node centre, a, b, c;            // the star: centre -> a, b, c
  edge toA, toB, toC;
  node outside;      // a node of root that graph does not hold
  edge outsideEdge;  // a -> outside, in root only
  // Where the contract differs between implementations.
  bool writable = true;          // structure changes through graph are its own
  bool ownEnds = true;           // edge ends and existEdge only of its own edges
  Graph* eventSender = nullptr;  // whose listeners hear of changes through graph
};

// A root holding the star, and with extras the node outside and its edge.
void buildStar(Subject& s, bool extras) {
  s.root.reset(newGraph());
  Graph* g = s.root.get();
  if (extras) s.outside = g->addNode();
  s.centre = g->addNode();
  s.a = g->addNode();
  s.b = g->addNode();
  s.c = g->addNode();
  s.toA = g->addEdge(s.centre, s.a);
  s.toB = g->addEdge(s.centre, s.b);
  s.toC = g->addEdge(s.centre, s.c);
  if (extras) {
    s.outsideEdge = g->addEdge(s.a, s.outside);
    g->addEdge(s.outside, s.centre);
  }
}

struct Factory {
  const char* name;
  std::function<void(Subject&)> make;
};

void PrintTo(const Factory& factory, std::ostream* os) {
  *os << factory.name;
}

const Factory FACTORIES[] = {
    {"RootGraph",
     [](Subject& s) {
       buildStar(s, false);
       s.outside = node(1000);  // never made
       s.outsideEdge = edge(1000);
       s.graph = s.eventSender = s.root.get();
     }},
    {"SubGraph",
     [](Subject& s) {
       buildStar(s, true);
       Graph* sub = s.root->addSubGraph("star");
       for (edge e : {s.toA, s.toB, s.toC}) sub->addEdge(e);
       s.graph = s.eventSender = sub;
     }},
    {"GraphDecorator",
     [](Subject& s) {
       buildStar(s, false);
       s.outside = node(1000);
       s.outsideEdge = edge(1000);
       s.wrapper = std::make_unique<GraphDecorator>(s.root.get());
       s.graph = s.wrapper.get();
       s.eventSender = s.root.get();  // a decorator relays nothing itself
     }},
#ifdef VORNIS_WITH_NEIGHBORHOOD_VIEW
    {"NodeNeighborhoodView",
     [](Subject& s) {
       buildStar(s, true);
       s.wrapper = std::make_unique<NodeNeighborhoodView>(
           s.root.get(), s.centre, NodeNeighborhoodView::OUT_NEIGHBORS, 1, false, "", 0);
       s.graph = s.wrapper.get();
       s.writable = false;
       s.ownEnds = false;  // edge ends and existEdge are the decorated graph's
     }},
#endif
};

class GraphContract : public ::testing::TestWithParam<Factory> {
 protected:
  void SetUp() override { GetParam().make(s); }
  Subject s;
};

template <typename T>
std::vector<T> sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end(), [](T x, T y) { return x.id < y.id; });
  return v;
}

// The types of the graph events heard, in order.
class Recorder : public Observable {
 public:
  void treatEvent(const Event& event) override {
    if (const auto* g = dynamic_cast<const GraphEvent*>(&event)) types.push_back(g->getType());
  }
  unsigned int count(GraphEvent::Type type) const {
    return static_cast<unsigned int>(std::count(types.begin(), types.end(), type));
  }
  std::vector<GraphEvent::Type> types;
};

TEST_P(GraphContract, CountsAndIteration) {
  Graph* g = s.graph;
  EXPECT_EQ(g->numberOfNodes(), 4u);
  EXPECT_EQ(g->numberOfEdges(), 3u);
  EXPECT_EQ(sorted(collect(g->getNodes())), sorted(std::vector<node>{s.centre, s.a, s.b, s.c}));
  EXPECT_EQ(sorted(collect(g->getEdges())), sorted(std::vector<edge>{s.toA, s.toB, s.toC}));
  EXPECT_EQ(g->getSource(), s.centre);
  EXPECT_TRUE(g->isElement(g->getOneNode()));
  EXPECT_TRUE(g->isElement(g->getOneEdge()));
}

TEST_P(GraphContract, AdjacencyInEdgeOrder) {
  Graph* g = s.graph;
  EXPECT_EQ(collect(g->getOutNodes(s.centre)), (std::vector<node>{s.a, s.b, s.c}));
  EXPECT_EQ(collect(g->getOutEdges(s.centre)), (std::vector<edge>{s.toA, s.toB, s.toC}));
  EXPECT_EQ(collect(g->getInNodes(s.b)), std::vector<node>{s.centre});
  EXPECT_EQ(collect(g->getInEdges(s.b)), std::vector<edge>{s.toB});
  EXPECT_EQ(collect(g->getInOutNodes(s.a)), std::vector<node>{s.centre});
  EXPECT_EQ(collect(g->getInOutEdges(s.a)), std::vector<edge>{s.toA});
  // The edges to and from the node outside are not this graph's.
  EXPECT_TRUE(collect(g->getInEdges(s.centre)).empty());
  EXPECT_TRUE(collect(g->getOutNodes(s.a)).empty());
  struct Degrees {
    node n;
    unsigned int in, out;
  };
  for (const Degrees& d : {Degrees{s.centre, 0, 3}, Degrees{s.a, 1, 0}, Degrees{s.c, 1, 0}}) {
    EXPECT_EQ(g->indeg(d.n), d.in) << d.n.id;
    EXPECT_EQ(g->outdeg(d.n), d.out) << d.n.id;
    EXPECT_EQ(g->deg(d.n), d.in + d.out) << d.n.id;
  }
  EXPECT_EQ(g->source(s.toB), s.centre);
  EXPECT_EQ(g->target(s.toB), s.b);
  EXPECT_EQ(g->opposite(s.toB, s.b), s.centre);
  EXPECT_EQ(g->ends(s.toC), std::make_pair(s.centre, s.c));
}

TEST_P(GraphContract, ExistEdge) {
  Graph* g = s.graph;
  EXPECT_EQ(g->existEdge(s.centre, s.a, true), s.toA);
  EXPECT_EQ(g->existEdge(s.a, s.centre, true), edge());
  EXPECT_EQ(g->existEdge(s.a, s.centre, false), s.toA);
  EXPECT_EQ(g->existEdge(s.a, s.b, false), edge());
  if (s.ownEnds) {
    EXPECT_EQ(g->existEdge(s.a, s.outside, true), edge());
    EXPECT_EQ(g->source(s.outsideEdge), node());
  }
}

TEST_P(GraphContract, MembershipOfOwnForeignAndInvalidElements) {
  Graph* g = s.graph;
  for (node n : {s.centre, s.a, s.b, s.c}) EXPECT_TRUE(g->isElement(n)) << n.id;
  for (edge e : {s.toA, s.toB, s.toC}) EXPECT_TRUE(g->isElement(e)) << e.id;
  EXPECT_FALSE(g->isElement(s.outside));
  EXPECT_FALSE(g->isElement(s.outsideEdge));
  EXPECT_FALSE(g->isElement(node()));
  EXPECT_FALSE(g->isElement(edge()));
  // Queries on what is not an element answer as for nothing, never crash.
  for (node n : {s.outside, node()}) {
    EXPECT_EQ(g->indeg(n), 0u);
    EXPECT_EQ(g->outdeg(n), 0u);
    EXPECT_TRUE(collect(g->getOutEdges(n)).empty());
    EXPECT_TRUE(collect(g->getInOutNodes(n)).empty());
  }
  EXPECT_EQ(g->source(edge()), node());
  EXPECT_EQ(g->opposite(s.toA, s.b), node());
}

// What whole-graph passes read in blocks: the same as the queries by element,
// also for edges gone from the root and ids that never were edges.
TEST_P(GraphContract, BlockQueriesAgreeWithTheOnesByElement) {
  Graph* g = s.graph;
  auto check = [&] {
    const std::vector<edge> edges{s.toA, s.toB, s.toC, s.outsideEdge, edge(), edge(5000)};
    std::vector<std::pair<node, node>> ends(edges.size());
    g->endsOf(edges.data(), edges.size(), ends.data());
    for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(ends[i], g->ends(edges[i])) << i;
    if (const std::vector<node>* list = g->nodeList()) EXPECT_EQ(*list, collect(g->getNodes()));
    if (const std::vector<edge>* list = g->edgeList()) EXPECT_EQ(*list, collect(g->getEdges()));
  };
  check();
  s.root->delEdge(s.toB);
  check();
}

TEST_P(GraphContract, DeletionsLeaveTheRestIntact) {
  if (!s.writable) GTEST_SKIP() << GetParam().name << " is read-only";
  Graph* g = s.graph;
  g->delEdge(s.toB);
  EXPECT_FALSE(g->isElement(s.toB));
  EXPECT_TRUE(g->isElement(s.b));
  EXPECT_EQ(g->numberOfEdges(), 2u);
  EXPECT_EQ(collect(g->getOutNodes(s.centre)), (std::vector<node>{s.a, s.c}));
  g->delNode(s.a);
  EXPECT_FALSE(g->isElement(s.a));
  EXPECT_FALSE(g->isElement(s.toA));
  EXPECT_EQ(g->numberOfNodes(), 3u);
  EXPECT_EQ(g->numberOfEdges(), 1u);
  EXPECT_EQ(collect(g->getOutEdges(s.centre)), std::vector<edge>{s.toC});
  EXPECT_EQ(g->existEdge(s.centre, s.a, true), edge());
  // Deleting again, or something that is not there, changes nothing.
  g->delNode(s.a);
  g->delEdge(s.toB);
  g->delNode(node());
  EXPECT_EQ(g->numberOfNodes(), 3u);
  EXPECT_EQ(g->numberOfEdges(), 1u);
  // A sub-graph deletes from itself only; the root keeps the elements.
  const bool ownElements = g == s.root.get() || g == s.wrapper.get();
  EXPECT_EQ(s.root->isElement(s.a), !ownElements);
}

TEST_P(GraphContract, AdditionsBulkAndSingle) {
  if (!s.writable) GTEST_SKIP() << GetParam().name << " is read-only";
  Graph* g = s.graph;
  std::vector<node> added;
  g->addNodes(2, &added);
  ASSERT_EQ(added.size(), 2u);
  const edge single = g->addEdge(s.c, added[0]);
  std::vector<edge> bulk;
  g->addEdges({{added[0], added[1]}, {s.outside, added[1]}, {added[1], s.centre}}, &bulk);
  ASSERT_EQ(bulk.size(), 3u);
  EXPECT_TRUE(g->isElement(single));
  EXPECT_TRUE(g->isElement(bulk[0]));
  EXPECT_EQ(bulk[1], edge());  // one end is not in the graph
  EXPECT_TRUE(g->isElement(bulk[2]));
  EXPECT_EQ(g->numberOfNodes(), 6u);
  EXPECT_EQ(g->numberOfEdges(), 6u);
  EXPECT_EQ(collect(g->getInNodes(added[1])), std::vector<node>{added[0]});
  EXPECT_EQ(g->existEdge(added[1], s.centre, true), bulk[2]);
  for (node n : added) EXPECT_TRUE(s.root->isElement(n));  // made in the root too
}

TEST_P(GraphContract, PropertiesByNameAndType) {
  Graph* g = s.graph;
  auto* weight = g->getProperty<IntegerProperty>("weight");
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(g->getProperty<IntegerProperty>("weight"), weight);  // the same, not a new one
  EXPECT_EQ(g->getProperty<DoubleProperty>("weight"), nullptr);  // another type
  EXPECT_TRUE(g->existProperty("weight"));
  EXPECT_EQ(g->getProperty("weight"), weight);
  weight->setNodeValue(s.b, 7);
  EXPECT_EQ(weight->getNodeValue(s.b), 7);
  EXPECT_EQ(weight->getNodeValue(s.a), 0);
  EXPECT_EQ(g->getProperty("no such property"), nullptr);
  EXPECT_FALSE(g->existProperty("no such property"));
}

TEST_P(GraphContract, ChangesAreToldToListeners) {
  if (!s.writable) GTEST_SKIP() << GetParam().name << " is read-only";
  Recorder recorder;
  s.eventSender->addListener(&recorder);
  Graph* g = s.graph;
  const node fresh = g->addNode();
  g->addEdge(s.c, fresh);
  g->delNode(s.a);  // with its edge
  EXPECT_EQ(recorder.count(GraphEvent::ADD_NODE), 1u);
  EXPECT_EQ(recorder.count(GraphEvent::ADD_EDGE), 1u);
  EXPECT_EQ(recorder.count(GraphEvent::DEL_EDGE), 1u);
  EXPECT_EQ(recorder.count(GraphEvent::DEL_NODE), 1u);
  s.eventSender->removeListener(&recorder);
  // An attribute set through a graph is told by that graph, before and after
  // (a decorator too, although it stores the value in the decorated graph).
  Recorder attributes;
  g->addListener(&attributes);
  g->setAttribute("note", std::string("changed"));
  g->removeListener(&attributes);
  EXPECT_EQ(attributes.types, (std::vector<GraphEvent::Type>{GraphEvent::BEFORE_SET_ATTRIBUTE,
                                                             GraphEvent::AFTER_SET_ATTRIBUTE}));
  std::string note;
  EXPECT_TRUE(g->getAttribute("note", note));
  EXPECT_EQ(note, "changed");
}

INSTANTIATE_TEST_SUITE_P(EveryImplementation, GraphContract, ::testing::ValuesIn(FACTORIES),
                         [](const ::testing::TestParamInfo<Factory>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
