// Comparisons of NodeNeighborhoodView with NeighborhoodModel, the
// plain reading of the list semantics, on small random graphs with parallel
// edges and self-loops: every neighbour type, distances 0 to 3, both ways of
// collecting, limits with and without a property (values with ties), and
// sequences of distance changes. After construction and after every change
// it compares the lists, the caches and every query for every node and edge.
// As in the navigator, each view is built in the buffers the one before
// released (from another graph, of other ids), and in the walk way the
// nodes of some graphs have ids spread far apart, beyond the dense index.
// A table of shapes around a centre's first ring, which the view lists in a
// pass of its own, follows the random comparison.
#include <gtest/gtest.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "NeighborhoodModel.h"
#include "NeighborhoodTestSupport.h"
#include "NodeNeighborhoodView.h"

using neighborhood_test::drain;
using vornis::edge;
using vornis::Graph;
using vornis::node;

// Cases per walk-way test; the reachable sub-graph way, whose lists only
// reflect the host algorithm, runs a quarter as many. 3 x 27,000 + 3 x 6,750
// = 101,250 cases in all.
#ifndef NEIGHBORHOOD_CASES_PER_TEST
#define NEIGHBORHOOD_CASES_PER_TEST 27000
#endif

namespace {

constexpr int CONFIGURATIONS_PER_GRAPH = 25;

unsigned int casesPerTest() {
  if (const char* text = std::getenv("VORNIS_NEIGHBORHOOD_CASES")) return std::atoi(text);
  return NEIGHBORHOOD_CASES_PER_TEST;
}

template <typename T>
std::string show(const std::vector<T>& list) {
  std::ostringstream out;
  out << "[";
  for (std::size_t i = 0; i < list.size(); ++i) out << (i ? " " : "") << list[i].id;
  out << "]";
  return out.str();
}

template <typename T>
std::string showCache(const std::map<unsigned int, std::vector<T>>& cache) {
  std::ostringstream out;
  for (const auto& entry : cache) out << entry.first << ":" << show(entry.second) << " ";
  return out.str();
}

/// A random graph of 1 to 9 nodes: a random tree now and then, otherwise
/// random edges with self-loops and repeated pairs. Sometimes the view's
/// graph is a sub-graph that received the edges in shuffled order. With
/// spreadIds, one graph in five puts blocks of unused nodes between its
/// nodes, so that their ids lie thousands apart.
struct RandomGraph {
  neighborhood_test::GraphPtr root;
  Graph* graph = nullptr;
  std::vector<node> nodes;
  std::vector<edge> edges;

  RandomGraph(std::mt19937& random, bool spreadIds) {
    root.reset(vornis::newGraph());
    const unsigned int count = 1 + random() % 9;
    const bool spread = spreadIds && random() % 5 == 0;
    for (unsigned int i = 0; i < count; ++i) {
      if (spread && random() % 3 != 0) root->addNodes(4000 + random() % 20000);
      nodes.push_back(root->addNode());
    }
    if (random() % 4 == 0) {
      for (unsigned int i = 1; i < count; ++i)
        edges.push_back(root->addEdge(nodes[random() % i], nodes[i]));
    } else {
      const unsigned int edgeCount = random() % (2 * count + 3);
      for (unsigned int i = 0; i < edgeCount; ++i) {
        const node a = nodes[random() % count];
        const node b = random() % 6 == 0 ? a : nodes[random() % count];
        edges.push_back(root->addEdge(a, b));
        if (random() % 5 == 0) edges.push_back(root->addEdge(a, b));  // parallel
      }
    }
    auto* weight = root->getProperty<vornis::DoubleProperty>("weight");
    for (node v : nodes) weight->setNodeValue(v, random() % 4);  // ties
    root->getProperty<vornis::BooleanProperty>("flag");
    graph = root.get();
    if (random() % 4 == 0) {
      graph = root->addSubGraph("shuffled");
      std::vector<node> shuffledNodes = nodes;
      std::shuffle(shuffledNodes.begin(), shuffledNodes.end(), random);
      for (node v : shuffledNodes) graph->addNode(v);
      std::vector<edge> shuffledEdges = edges;
      std::shuffle(shuffledEdges.begin(), shuffledEdges.end(), random);
      for (edge e : shuffledEdges) graph->addEdge(e);
    }
  }
};

struct Configuration {
  node centre;
  NodeNeighborhoodView::NeighborNodesType type;
  unsigned int dist;
  bool reachable;
  std::string propertyName;
  int nbNodes;
  std::vector<unsigned int> changes;

  std::string describe() const {
    std::ostringstream out;
    out << "centre " << centre.id << " type " << type << " dist " << dist << " reachable "
        << reachable << " property '" << propertyName << "' nbNodes " << nbNodes << " changes";
    for (unsigned int d : changes) out << " " << d;
    return out.str();
  }
};

Configuration randomConfiguration(std::mt19937& random, const RandomGraph& g,
                                  NodeNeighborhoodView::NeighborNodesType type, bool reachable) {
  Configuration c;
  c.centre = g.nodes[random() % g.nodes.size()];
  c.type = type;
  c.dist = random() % 4;
  c.reachable = reachable;
  static const char* const names[] = {"", "", "", "weight", "weight", "flag", "absent"};
  c.propertyName = names[random() % 7];
  const unsigned int limitKind = random() % 3;
  c.nbNodes = limitKind == 0 ? -static_cast<int>(random() % 2) : 1 + random() % 4;
  const unsigned int changeCount = random() % 5;
  for (unsigned int i = 0; i < changeCount; ++i) c.changes.push_back(random() % 5);
  return c;
}

/// Compares every observable of the view with the model, the queries at
/// g's nodes and edges; empty when equal.
template <typename Elements>
std::string compare(NodeNeighborhoodView& view, const NeighborhoodModel& model, const Elements& g) {
  std::ostringstream diff;
  auto check = [&diff](const std::string& what, const auto& actual, const auto& expected) {
    if (actual != expected)
      diff << what << ": view " << show(actual) << " model " << show(expected) << "\n";
  };
  check("getNodes", drain(view.getNodes()), model.nodes);
  check("listedNodes", view.listedNodes(), model.nodes);
  check("getEdges", drain(view.getEdges()), model.edges);
  if (view.numberOfNodes() != model.nodes.size()) diff << "numberOfNodes\n";
  if (view.numberOfEdges() != model.edges.size()) diff << "numberOfEdges\n";
  const node first = model.nodes.empty() ? node() : model.nodes.front();
  const edge firstEdge = model.edges.empty() ? edge() : model.edges.front();
  if (view.getOneNode() != first) diff << "getOneNode\n";
  // The host's getSource: the first node of getNodes() whose indeg is 0.
  node source;
  for (node v : model.nodes)
    if (model.inNodes(v).empty()) {
      source = v;
      break;
    }
  if (view.getSource() != source) diff << "getSource\n";
  if (view.getOneEdge() != firstEdge) diff << "getOneEdge\n";
  if (static_cast<Graph&>(view).getOneNode() != first) diff << "Graph::getOneNode\n";
  if (view.getRoot() != &view) diff << "getRoot\n";
  std::vector<node> leaves, modelLeaves;
  view.forEachListedLeaf([&leaves](node v) { leaves.push_back(v); });
  for (node v : model.nodes)
    if (model.outNodes(v).empty()) modelLeaves.push_back(v);
  check("forEachListedLeaf", leaves, modelLeaves);
  if (showCache(view.nodeCacheForTests()) != showCache(model.nodesAtDist))
    diff << "node cache: view " << showCache(view.nodeCacheForTests()) << " model "
         << showCache(model.nodesAtDist) << "\n";
  if (showCache(view.edgeCacheForTests()) != showCache(model.edgesAtDist))
    diff << "edge cache: view " << showCache(view.edgeCacheForTests()) << " model "
         << showCache(model.edgesAtDist) << "\n";

  std::vector<node> queried = g.nodes;
  queried.push_back(node());
  for (node v : queried) {
    const std::string at = " of " + std::to_string(v.id);
    check("getInNodes" + at, drain(view.getInNodes(v)), model.inNodes(v));
    check("getOutNodes" + at, drain(view.getOutNodes(v)), model.outNodes(v));
    check("getInOutNodes" + at, drain(view.getInOutNodes(v)), model.inOutNodes(v));
    check("getInEdges" + at, drain(view.getInEdges(v)), model.inEdges(v));
    check("getOutEdges" + at, drain(view.getOutEdges(v)), model.outEdges(v));
    check("getInOutEdges" + at, drain(view.getInOutEdges(v)), model.inOutEdges(v));
    if (view.indeg(v) != model.inNodes(v).size()) diff << "indeg" << at << "\n";
    if (view.outdeg(v) != model.outNodes(v).size()) diff << "outdeg" << at << "\n";
    if (view.outdegIsZero(v) != model.outNodes(v).empty()) diff << "outdegIsZero" << at << "\n";
    if (view.deg(v) != model.inOutNodes(v).size()) diff << "deg" << at << "\n";
    if (view.isElement(v) != model.isElement(v)) diff << "isElement" << at << "\n";
  }
  for (edge e : g.edges)
    if (view.isElement(e) != model.isElement(e)) diff << "isElement of edge " << e.id << "\n";
  return diff.str();
}

struct Way {
  NodeNeighborhoodView::NeighborNodesType type;
  bool reachable;
};

void PrintTo(const Way& way, std::ostream* out) {
  *out << "type " << way.type << (way.reachable ? ", reachable sub-graph" : ", walk");
}

class NeighborhoodRandomComparison : public testing::TestWithParam<Way> {};

TEST_P(NeighborhoodRandomComparison, AgreesWithTheModel) {
  const Way way = GetParam();
  const unsigned int seed = 1000u + 10u * way.type + (way.reachable ? 1u : 0u);
  std::mt19937 random(seed);
  const unsigned int cases = way.reachable ? casesPerTest() / 4 : casesPerTest();
  unsigned int states = 0;
  NodeNeighborhoodView::Buffers buffers;
  for (unsigned int done = 0; done < cases;) {
    // The reachable way scans the whole graph: no unused nodes for it.
    RandomGraph g(random, !way.reachable);
    for (int k = 0; k < CONFIGURATIONS_PER_GRAPH && done < cases; ++k, ++done) {
      const Configuration c = randomConfiguration(random, g, way.type, way.reachable);
      {
        NodeNeighborhoodView view(g.graph, c.centre, c.type, c.dist, c.reachable, c.propertyName,
                                  c.nbNodes, std::move(buffers));
        NeighborhoodModel model(g.graph, c.centre, c.type, c.dist, c.reachable, c.propertyName,
                                c.nbNodes);
        std::string diff = compare(view, model, g);
        ++states;
        for (std::size_t i = 0; diff.empty() && i < c.changes.size(); ++i) {
          view.updateWithDistance(c.changes[i]);
          model.updateWithDistance(c.changes[i]);
          diff = compare(view, model, g);
          if (!diff.empty()) diff = "after change " + std::to_string(i) + ":\n" + diff;
          ++states;
        }
        ASSERT_TRUE(diff.empty()) << "seed " << seed << " case " << done << ": " << c.describe()
                                  << "\n"
                                  << diff;
        buffers = view.releaseBuffers();
        // What is handed over leaves nothing behind.
        ASSERT_EQ(view.numberOfNodes() + view.numberOfEdges(), 0u);
        ASSERT_FALSE(view.isElement(c.centre));
        ASSERT_TRUE(view.nodeCacheForTests().empty() && view.edgeCacheForTests().empty());
      }
      // "absent" must name nothing for the next configuration.
      if (g.graph->existLocalProperty("absent")) g.graph->delLocalProperty("absent");
    }
  }
  RecordProperty("cases", static_cast<int>(cases));
  RecordProperty("states", static_cast<int>(states));
  std::printf("[ RANDOM   ] %u cases, %u compared states\n", cases, states);
}

// Ids met while few records justify no dense index go to the sparse one;
// when many records later stretch the dense index over them, they must
// still be found. Centre 0 has children 50,000 (sparse when met) and 1;
// node 1 has 9,000 children and the child 60,000, which stretches the
// dense index past 50,000. Then a second view, built in the same memory,
// around node 1.
TEST(NeighborhoodIndexes, SparseIdsStayFoundWhenTheDenseIndexGrowsOverThem) {
  struct {
    neighborhood_test::GraphPtr root{vornis::newGraph()};
    std::vector<node> nodes;
    std::vector<edge> edges;
  } g;
  g.root->addNodes(70000);
  auto link = [&g](unsigned int a, unsigned int b) {
    g.edges.push_back(g.root->addEdge(node(a), node(b)));
  };
  link(0, 50000);
  link(0, 1);
  for (unsigned int child = 2; child < 9002; ++child) link(1, child);
  link(1, 60000);
  for (unsigned int id : {0u, 1u, 2u, 9001u, 9002u, 49999u, 50000u, 60000u, 69999u})
    g.nodes.push_back(node(id));
  g.nodes.push_back(node());

  NodeNeighborhoodView::Buffers buffers;
  for (unsigned int centre : {0u, 1u}) {
    NodeNeighborhoodView view(g.root.get(), node(centre), NodeNeighborhoodView::OUT_NEIGHBORS, 2,
                              false, "", 0, std::move(buffers));
    const NeighborhoodModel model(g.root.get(), node(centre), NodeNeighborhoodView::OUT_NEIGHBORS,
                                  2, false, "", 0);
    const std::string diff = compare(view, model, g);
    EXPECT_TRUE(diff.empty()) << "centre " << centre << ":\n" << diff;
    buffers = view.releaseBuffers();
  }
}

// A view that starts from its centre alone lists the centre's first ring in
// one pass, which must give way to the general walk when a neighbour comes
// twice and must otherwise list exactly what it lists. Shapes where the two
// could part, in both directions, at distances 0 and 1, with and without a
// limit, each view built in the memory of a bigger one. Then elements are
// deleted from the graph under the view: the leaves of a view whose edges
// all leave the centre are told without looking at the other nodes.
struct RingShape {
  const char* name;
  unsigned int nodes;                                        // node 0 is the centre
  std::vector<std::pair<unsigned int, unsigned int>> edges;  // outward; reversed for IN
  std::vector<unsigned int> edgesDeletedFirst, nodesDeletedFirst;
  enum Where { ROOT, SHUFFLED_SUB_GRAPH, SUB_GRAPH_WITHOUT_EDGE_1 } where = ROOT;
  bool spreadIds = false;  // unused nodes between the shape's, past the dense index
};

RingShape ringShape(const char* name, unsigned int nodes,
                    std::vector<std::pair<unsigned int, unsigned int>> edges) {
  RingShape shape;
  shape.name = name;
  shape.nodes = nodes;
  shape.edges = std::move(edges);
  return shape;
}

std::vector<RingShape> ringShapes() {
  std::vector<std::pair<unsigned int, unsigned int>> wide;
  for (unsigned int child = 1; child <= 200; ++child) wide.emplace_back(0, child);
  wide.emplace_back(0, 200);
  std::vector<RingShape> shapes{
      ringShape("children, a grandchild and a way back", 5,
                {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {4, 0}}),
      ringShape("no neighbour", 2, {{1, 0}}),
      ringShape("self-loop", 3, {{0, 1}, {0, 0}, {0, 2}}),
      ringShape("self-loop first", 2, {{0, 0}, {0, 1}}),
      ringShape("two self-loops", 2, {{0, 0}, {0, 1}, {0, 0}}),
      ringShape("parallel edges first", 3, {{0, 1}, {0, 1}, {0, 2}}),
      ringShape("parallel edges last", 3, {{0, 1}, {0, 2}, {0, 2}}),
      ringShape("parallel edges and self-loops", 2, {{0, 0}, {0, 1}, {0, 1}, {0, 0}}),
      ringShape("both ways", 3, {{0, 1}, {1, 0}, {0, 2}}),
      ringShape("many children, then one again", 201, wide),
  };
  RingShape& deleted =
      shapes.emplace_back(ringShape("deleted before", 5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
  deleted.edgesDeletedFirst = {1};
  deleted.nodesDeletedFirst = {3};
  shapes.emplace_back(ringShape("centre deleted before", 2, {{0, 1}})).nodesDeletedFirst = {0};
  shapes.emplace_back(ringShape("ids far apart", 4, {{0, 3}, {0, 1}, {0, 2}, {2, 1}})).spreadIds =
      true;
  shapes
      .emplace_back(ringShape("shuffled sub-graph", 6,
                              {{0, 1}, {0, 2}, {0, 3}, {0, 2}, {0, 4}, {0, 5}, {0, 0}}))
      .where = RingShape::SHUFFLED_SUB_GRAPH;
  shapes.emplace_back(ringShape("sub-graph without an edge", 4, {{0, 1}, {0, 2}, {0, 3}, {0, 2}}))
      .where = RingShape::SUB_GRAPH_WITHOUT_EDGE_1;
  return shapes;
}

struct RingGraph {
  neighborhood_test::GraphPtr root{vornis::newGraph()};
  Graph* graph = nullptr;
  std::vector<node> nodes;
  std::vector<edge> edges;

  RingGraph(const RingShape& shape, bool inward) {
    for (unsigned int i = 0; i < shape.nodes; ++i) {
      if (shape.spreadIds) root->addNodes(30000);
      nodes.push_back(root->addNode());
    }
    for (auto [a, b] : shape.edges)
      edges.push_back(inward ? root->addEdge(nodes[b], nodes[a])
                             : root->addEdge(nodes[a], nodes[b]));
    graph = root.get();
    if (shape.where != RingShape::ROOT) {
      graph = root->addSubGraph("part");
      for (node v : nodes) graph->addNode(v);
      std::vector<edge> order = edges;
      if (shape.where == RingShape::SHUFFLED_SUB_GRAPH)
        std::reverse(order.begin(), order.end());
      else
        order.erase(order.begin() + 1);
      for (edge e : order) graph->addEdge(e);
    }
    for (unsigned int i : shape.edgesDeletedFirst) root->delEdge(edges[i]);
    for (unsigned int i : shape.nodesDeletedFirst) root->delNode(nodes[i]);
  }
};

TEST(NeighborhoodFirstRing, AgreesWithTheModelAlsoAfterDeletions) {
  NodeNeighborhoodView::Buffers buffers;
  {
    // Leaves dense positions and records behind for every view below.
    std::vector<std::pair<unsigned int, unsigned int>> star;
    for (unsigned int child = 1; child <= 3000; ++child) star.emplace_back(0, child);
    const RingGraph big(ringShape("big", 3001, star), false);
    NodeNeighborhoodView view(big.graph, big.nodes[0], NodeNeighborhoodView::OUT_NEIGHBORS, 1,
                              false, "", 0, std::move(buffers));
    buffers = view.releaseBuffers();
  }
  for (const RingShape& shape : ringShapes())
    for (auto type : {NodeNeighborhoodView::OUT_NEIGHBORS, NodeNeighborhoodView::IN_NEIGHBORS})
      for (unsigned int dist : {0u, 1u})
        for (int nbNodes : {0, 2}) {
          const RingGraph g(shape, type == NodeNeighborhoodView::IN_NEIGHBORS);
          const node centre = g.nodes[0];
          std::ostringstream what;
          what << shape.name << ", type " << type << ", distance " << dist << ", limit " << nbNodes;
          SCOPED_TRACE(what.str());
          NodeNeighborhoodView view(g.graph, centre, type, dist, false, "", nbNodes,
                                    std::move(buffers));
          const NeighborhoodModel model(g.graph, centre, type, dist, false, "", nbNodes);
          EXPECT_EQ(compare(view, model, g), "");
          // The graph loses a listed edge, then a listed node other than the
          // centre, then every edge left at the centre.
          const std::vector<edge> listedEdges = drain(view.getEdges());
          if (!listedEdges.empty()) g.root->delEdge(listedEdges.front());
          EXPECT_EQ(compare(view, model, g), "") << "after deleting an edge";
          if (view.numberOfNodes() > 1) g.root->delNode(view.listedNodes().back());
          EXPECT_EQ(compare(view, model, g), "") << "after deleting a node";
          for (edge e : drain(g.root->getInOutEdges(centre)))
            if (g.root->isElement(e)) g.root->delEdge(e);
          EXPECT_EQ(compare(view, model, g), "") << "after deleting the centre's edges";
          buffers = view.releaseBuffers();
        }
}

Way way(NodeNeighborhoodView::NeighborNodesType type, bool reachable) {
  Way w;
  w.type = type;
  w.reachable = reachable;
  return w;
}

std::string wayName(const testing::TestParamInfo<Way>& info) {
  static const char* const types[] = {"In", "Out", "InOut"};
  return std::string(types[info.param.type]) + (info.param.reachable ? "Reachable" : "Walk");
}

INSTANTIATE_TEST_SUITE_P(EveryWay, NeighborhoodRandomComparison,
                         testing::Values(way(NodeNeighborhoodView::IN_NEIGHBORS, false),
                                         way(NodeNeighborhoodView::OUT_NEIGHBORS, false),
                                         way(NodeNeighborhoodView::IN_OUT_NEIGHBORS, false),
                                         way(NodeNeighborhoodView::IN_NEIGHBORS, true),
                                         way(NodeNeighborhoodView::OUT_NEIGHBORS, true),
                                         way(NodeNeighborhoodView::IN_OUT_NEIGHBORS, true)),
                         wayName);

}  // namespace
