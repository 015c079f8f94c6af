// Property assignment against the element-by-element rule it must follow:
// every element of the destination's graph reads the source's value, every
// other id keeps its own; and the events sent let a listener follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <vornis/GraphDecorator.h>
#include <vornis/IntegerProperty.h>
#include <vornis/PropertyEvent.h>
#include <vornis/StringProperty.h>
#include <vornis/VectorIterator.h>

using namespace vornis;

namespace {

// Some of the decorated graph's nodes and edges, as a neighbourhood view is.
class Listed : public GraphDecorator {
 public:
  Listed(Graph* g, std::vector<node> nodes, std::vector<edge> edges)
      : GraphDecorator(g), nodes(std::move(nodes)), edges(std::move(edges)) {}
  Iterator<node>* getNodes() const override { return new VectorIterator<node>(nodes); }
  Iterator<edge>* getEdges() const override { return new VectorIterator<edge>(edges); }
  unsigned int numberOfNodes() const override { return unsigned(nodes.size()); }
  unsigned int numberOfEdges() const override { return unsigned(edges.size()); }
  bool isElement(node n) const override {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
  }
  bool isElement(edge e) const override {
    return std::find(edges.begin(), edges.end(), e) != edges.end();
  }

 private:
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// Which elements the events said changed, or that all may have.
struct ChangeLog : Observable {
  std::vector<unsigned int> nodes, edges;
  bool allNodes = false, allEdges = false;
  void treatEvent(const Event& e) override {
    const auto* pe = dynamic_cast<const PropertyEvent*>(&e);
    if (!pe) return;
    if (pe->getType() == PropertyEvent::NODE_VALUE) nodes.push_back(pe->getNode().id);
    if (pe->getType() == PropertyEvent::EDGE_VALUE) edges.push_back(pe->getEdge().id);
    if (pe->getType() == PropertyEvent::ALL_NODE_VALUES) allNodes = true;
    if (pe->getType() == PropertyEvent::ALL_EDGE_VALUES) allEdges = true;
  }
};

template <typename P>
typename P::NodeValueType valueOf(int k);
template <>
int valueOf<IntegerProperty>(int k) {
  return k;
}
template <>
std::string valueOf<StringProperty>(int k) {
  return k == 0 ? std::string() : "v" + std::to_string(k);
}

// Gives a few or many random ids below bound one of the values 0..3; the
// defaults are among them, so some writes are writes of the default.
template <typename P>
void scatter(P& p, std::mt19937& rng, unsigned int nodeBound, unsigned int edgeBound) {
  auto few = [&](unsigned int bound) {
    const unsigned int range = 1 + rng() % (bound + 8);  // ids beyond the graph too
    return rng() % 2 ? rng() % 6 : rng() % (range + 1);
  };
  for (unsigned int i = 0, n = few(nodeBound); i < n; ++i)
    p.setNodeValue(node(rng() % (nodeBound + 8)), valueOf<P>(int(rng() % 4)));
  for (unsigned int i = 0, n = few(edgeBound); i < n; ++i)
    p.setEdgeValue(edge(rng() % (edgeBound + 8)), valueOf<P>(int(rng() % 4)));
}

template <typename P>
void compareWithElementByElement(unsigned int seed) {
  std::mt19937 rng(seed);
  std::unique_ptr<Graph> root(newGraph());
  std::vector<node> nodes;
  root->addNodes(1 + rng() % 300, &nodes);
  std::vector<edge> edges;
  for (unsigned int i = 0, m = rng() % 300; i < m; ++i)
    edges.push_back(root->addEdge(nodes[rng() % nodes.size()], nodes[rng() % nodes.size()]));
  const unsigned int nodeBound = unsigned(nodes.size()), edgeBound = unsigned(edges.size());

  // The destination's graph: the root, a sub-graph or a decorator.
  std::vector<node> someNodes;
  std::vector<edge> someEdges;
  for (node n : nodes)
    if (rng() % 3 == 0) someNodes.push_back(n);
  for (edge e : edges)
    if (rng() % 3 == 0) someEdges.push_back(e);
  Graph* target = root.get();
  std::unique_ptr<Listed> decorator;
  const int kind = int(seed % 3);
  if (kind == 1) {
    target = root->addSubGraph("part");
    for (node n : someNodes) target->addNode(n);
    for (edge e : someEdges)
      if (target->isElement(root->source(e)) && target->isElement(root->target(e)))
        target->addEdge(e);
  } else if (kind == 2) {
    decorator = std::make_unique<Listed>(root.get(), someNodes, someEdges);
    target = decorator.get();
  }

  P source(root.get()), destination(target);
  source.setAllNodeValue(valueOf<P>(int(rng() % 2)));
  source.setAllEdgeValue(valueOf<P>(int(rng() % 2)));
  destination.setAllNodeValue(valueOf<P>(int(rng() % 2)));
  destination.setAllEdgeValue(valueOf<P>(int(rng() % 2)));
  scatter(source, rng, nodeBound, edgeBound);
  scatter(destination, rng, nodeBound, edgeBound);

  // What every id reads afterwards, element by element.
  const unsigned int idsChecked = 8;
  std::map<unsigned int, typename P::NodeValueType> nodeBefore, nodeAfter;
  std::map<unsigned int, typename P::EdgeValueType> edgeBefore, edgeAfter;
  for (unsigned int id = 0; id < nodeBound + idsChecked; ++id) {
    nodeBefore[id] = destination.getNodeValue(node(id));
    nodeAfter[id] = target->isElement(node(id)) ? source.getNodeValue(node(id)) : nodeBefore[id];
  }
  for (unsigned int id = 0; id < edgeBound + idsChecked; ++id) {
    edgeBefore[id] = destination.getEdgeValue(edge(id));
    edgeAfter[id] = target->isElement(edge(id)) ? source.getEdgeValue(edge(id)) : edgeBefore[id];
  }

  const auto nodeDefault = destination.getNodeDefaultValue();
  const auto edgeDefault = destination.getEdgeDefaultValue();
  ChangeLog log;
  destination.addListener(&log);
  destination = source;
  destination.removeListener(&log);
  for (auto& [id, value] : nodeAfter) {
    ASSERT_EQ(destination.getNodeValue(node(id)), value) << "seed " << seed << " node " << id;
    // Every change is announced, one by one or all at once.
    if (!log.allNodes && !(value == nodeBefore[id])) {
      ASSERT_NE(std::find(log.nodes.begin(), log.nodes.end(), id), log.nodes.end())
          << "seed " << seed << " node " << id;
    }
  }
  for (auto& [id, value] : edgeAfter) {
    ASSERT_EQ(destination.getEdgeValue(edge(id)), value) << "seed " << seed << " edge " << id;
    if (!log.allEdges && !(value == edgeBefore[id])) {
      ASSERT_NE(std::find(log.edges.begin(), log.edges.end(), id), log.edges.end())
          << "seed " << seed << " edge " << id;
    }
  }
  // The defaults stay the destination's.
  EXPECT_EQ(destination.getNodeDefaultValue(), nodeDefault);
  EXPECT_EQ(destination.getEdgeDefaultValue(), edgeDefault);
}

}  // namespace

TEST(PropertyAssignment, MatchesElementByElementCopyOnRandomGraphs) {
  for (unsigned int seed = 1; seed <= 300; ++seed) {
    compareWithElementByElement<IntegerProperty>(seed);
    compareWithElementByElement<StringProperty>(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(PropertyAssignment, WithSharedDefaultsOnlyChangedElementsAreAnnounced) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(10000, &nodes);
  edge e = g->addEdge(nodes[0], nodes[1]);
  for (int i = 2; i < 20; ++i) g->addEdge(nodes[0], nodes[i]);
  IntegerProperty source(g.get()), copy(g.get());
  source.setNodeValue(nodes[5], 7);
  source.setEdgeValue(e, 3);
  copy.setNodeValue(nodes[5], 7);   // already equal: no event
  copy.setNodeValue(nodes[9], 4);   // back to the default
  copy.setNodeValue(nodes[20], 1);  // takes the source's 0
  source.setNodeValue(nodes[30], 2);

  ChangeLog log;
  copy.addListener(&log);
  copy = source;
  copy.removeListener(&log);
  std::sort(log.nodes.begin(), log.nodes.end());
  EXPECT_EQ(log.nodes, (std::vector<unsigned int>{nodes[9].id, nodes[20].id, nodes[30].id}));
  EXPECT_EQ(log.edges, std::vector<unsigned int>{e.id});
  EXPECT_FALSE(log.allNodes);
  EXPECT_FALSE(log.allEdges);
  EXPECT_EQ(copy.getNodeValue(nodes[30]), 2);
  EXPECT_EQ(copy.getNodeValue(nodes[9]), 0);
  EXPECT_EQ(copy.nodeStore().storedCount(), 2u);  // cost and memory follow the values
}

// Dense stores shorter than the graph take the comparing path too; their
// slots reset to the default are not values of their own.
template <typename P>
void denseStoresCopyOnlyTheirValues() {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(1000, &nodes);
  P source(g.get()), copy(g.get());
  for (unsigned int i = 0; i < 100; ++i) source.setNodeValue(nodes[i], valueOf<P>(1 + i % 3));
  for (unsigned int i = 0; i < 100; i += 2) source.setNodeValue(nodes[i], valueOf<P>(0));
  for (unsigned int i = 50; i < 150; ++i) copy.setNodeValue(nodes[i], valueOf<P>(2));
  ASSERT_TRUE(source.nodeStore().isDense());
  ASSERT_TRUE(copy.nodeStore().isDense());
  ChangeLog log;
  copy.addListener(&log);
  copy = source;
  copy.removeListener(&log);
  EXPECT_FALSE(log.allNodes);
  for (unsigned int i = 0; i < 1000; ++i)
    ASSERT_EQ(copy.getNodeValue(nodes[i]), source.getNodeValue(nodes[i])) << i;
  // Changed: the odd ids below 50 (set), ids 50..99 whose value was not 2, 100..149 (reset).
  std::size_t expected = 25;
  for (unsigned int i = 50; i < 100; ++i)
    expected += !(source.getNodeValue(nodes[i]) == valueOf<P>(2));
  EXPECT_EQ(log.nodes.size(), expected + 50);
}

TEST(PropertyAssignment, DenseStoresShorterThanTheGraph) {
  denseStoresCopyOnlyTheirValues<IntegerProperty>();
  denseStoresCopyOnlyTheirValues<StringProperty>();
}
