// Graph::addTreeFromParents: what a parent table gives (cases in a table),
// the events it sends, and the lists of a graph built that way under later
// edits, checked step by step against a plain model.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/GraphDecorator.h>
#include <vornis/GraphEvent.h>
#include <vornis/TreeTest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include "TestHelpers.h"

using namespace vornis;
using vornis::test::collect;

namespace {

constexpr unsigned int NO = node::INVALID_ID;

using Ends = std::vector<std::pair<unsigned int, unsigned int>>;

// The edges of g in id order, as (source, target) ids.
Ends edgeList(const Graph* g) {
  Ends out;
  for (edge e : collect(g->getEdges())) out.push_back({g->source(e).id, g->target(e).id});
  return out;
}

struct TableCase {
  const char* name;
  unsigned int before;  // nodes in the graph already
  std::vector<unsigned int> parents;
  bool accepted;
  Ends edges;  // expected, in id order (grouped by parent)
  bool tree;   // what TreeTest says of the result
};

void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name;
}

const TableCase TABLE_CASES[] = {
    {"empty", 0, {}, true, {}, false},
    {"one root", 0, {NO}, true, {}, true},
    {"grouped by parent", 0, {NO, 0, 0, 1, 0}, true, {{0, 1}, {0, 2}, {0, 4}, {1, 3}}, true},
    {"child before parent", 0, {2, 2, NO}, true, {{2, 0}, {2, 1}}, true},
    {"forest", 0, {NO, 0, NO, 2}, true, {{0, 1}, {2, 3}}, false},
    {"self loop", 0, {NO, 1}, true, {{1, 1}}, false},
    {"cycle", 0, {1, 2, 0}, true, {{0, 2}, {1, 0}, {2, 1}}, false},
    {"appended", 3, {NO, 0, 1}, true, {{3, 4}, {4, 5}}, false},  // beside 3 lone nodes
    {"parent equal to the size", 0, {NO, 2}, false, {}, false},
    {"parent far out", 2, {NO, 0, 77}, false, {}, false},
};

class ParentTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParentTable, GivesItsEdgesOrNothing) {
  const TableCase& c = GetParam();
  for (bool root : {true, false}) {  // the root graph, and a graph through a decorator
    SCOPED_TRACE(root ? "root" : "decorator");
    std::unique_ptr<Graph> g(newGraph());
    g->addNodes(c.before);
    GraphDecorator decorator(g.get());
    Graph* target = root ? g.get() : &decorator;
    std::vector<node> added{node(99)};
    EXPECT_EQ(target->addTreeFromParents(c.parents, &added), c.accepted);
    const unsigned int made = c.accepted ? unsigned(c.parents.size()) : 0;
    EXPECT_EQ(g->numberOfNodes(), c.before + made);
    ASSERT_EQ(added.size(), c.accepted ? made : 1u);  // untouched when refused
    for (unsigned int i = 0; i < made; ++i) EXPECT_EQ(added[i], node(c.before + i));
    EXPECT_EQ(edgeList(g.get()), c.edges);
    if (c.accepted && c.before == 0) {
      EXPECT_EQ(TreeTest::isTree(g.get()), c.tree);
    }
    // Every child's one in-edge comes from its parent.
    for (unsigned int i = 0; i < made; ++i) {
      std::vector<node> in = collect(g->getInNodes(node(c.before + i)));
      if (c.parents[i] == NO)
        EXPECT_TRUE(in.empty());
      else
        EXPECT_EQ(in, std::vector<node>{node(c.before + c.parents[i])});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParentTable, ::testing::ValuesIn(TABLE_CASES),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A sub-graph takes the table through addNodes and addEdges: the same
// structure, in the sub-graph and in the root.
TEST(ParentTableSubGraph, HoldsTheSameStructureAsTheRoot) {
  const std::vector<unsigned int> parents{NO, 0, 0, 1, 1, 2};
  std::unique_ptr<Graph> g(newGraph()), reference(newGraph());
  g->addNode();  // outside the sub-graph
  Graph* sub = g->addSubGraph("part");
  ASSERT_TRUE(sub->addTreeFromParents(parents));
  ASSERT_TRUE(reference->addTreeFromParents(parents));
  EXPECT_EQ(sub->numberOfNodes(), parents.size());
  EXPECT_EQ(g->numberOfNodes(), parents.size() + 1);
  Ends shifted;
  for (auto [s, t] : edgeList(reference.get())) shifted.push_back({s + 1, t + 1});
  EXPECT_EQ(edgeList(sub), shifted);
  EXPECT_EQ(edgeList(g.get()), shifted);
  EXPECT_TRUE(TreeTest::isTree(sub));
  EXPECT_FALSE(sub->addTreeFromParents({NO, 5}));
  EXPECT_EQ(sub->numberOfNodes(), parents.size());
}

// Listeners hear every node, then every edge in id order; a refused table
// sends nothing.
TEST(ParentTableEvents, NodesThenEdgesAndNothingWhenRefused) {
  struct Recorder : Observable {
    std::vector<std::pair<GraphEvent::Type, unsigned int>> heard;
    void treatEvent(const Event& e) override {
      auto* ge = dynamic_cast<const GraphEvent*>(&e);
      if (!ge) return;
      bool isNode = ge->getType() == GraphEvent::ADD_NODE;
      heard.push_back({ge->getType(), isNode ? ge->getNode().id : ge->getEdge().id});
    }
  } recorder;
  std::unique_ptr<Graph> g(newGraph());
  g->addNode();
  g->addEdge(node(0), node(0));  // edge 0: the new edges start at 1
  g->addListener(&recorder);
  EXPECT_FALSE(g->addTreeFromParents({NO, 0, 3}));
  EXPECT_TRUE(recorder.heard.empty());
  ASSERT_TRUE(g->addTreeFromParents({1, NO, 1}));
  using T = GraphEvent::Type;
  EXPECT_EQ(recorder.heard, (std::vector<std::pair<T, unsigned int>>{{T::ADD_NODE, 1},
                                                                     {T::ADD_NODE, 2},
                                                                     {T::ADD_NODE, 3},
                                                                     {T::ADD_EDGE, 1},
                                                                     {T::ADD_EDGE, 2}}));
  EXPECT_EQ(g->source(edge(1)), node(2));
  EXPECT_EQ(g->target(edge(1)), node(1));
  EXPECT_EQ(g->target(edge(2)), node(3));
  g->removeListener(&recorder);
}

// The plain model of a graph: live edges in id order, live nodes.
struct Model {
  struct E {
    edge e;
    node s, t;
  };
  std::vector<E> edges;
  std::vector<bool> live;

  void check(const Graph* g) const {
    std::vector<edge> all;
    std::vector<std::vector<edge>> out(live.size()), in(live.size());
    std::vector<std::vector<node>> outNodes(live.size()), inNodes(live.size());
    for (const E& m : edges) {
      all.push_back(m.e);
      out[m.s.id].push_back(m.e);
      outNodes[m.s.id].push_back(m.t);
      in[m.t.id].push_back(m.e);
      inNodes[m.t.id].push_back(m.s);
    }
    ASSERT_EQ(collect(g->getEdges()), all);
    for (unsigned int id = 0; id < live.size(); ++id) {
      node n(id);
      ASSERT_EQ(g->isElement(n), bool(live[id])) << "node " << id;
      ASSERT_EQ(collect(g->getOutEdges(n)), out[id]) << "node " << id;
      ASSERT_EQ(collect(g->getInEdges(n)), in[id]) << "node " << id;
      ASSERT_EQ(collect(g->getOutNodes(n)), outNodes[id]) << "node " << id;
      ASSERT_EQ(collect(g->getInNodes(n)), inNodes[id]) << "node " << id;
      ASSERT_EQ(g->outdeg(n), out[id].size());
      ASSERT_EQ(g->indeg(n), in[id].size());
      if (!out[id].empty()) {
        node last = outNodes[id].back();
        edge firstToLast = out[id][std::find(outNodes[id].begin(), outNodes[id].end(), last) -
                                   outNodes[id].begin()];
        ASSERT_EQ(g->existEdge(n, last), firstToLast);
      }
    }
    for (const E& m : edges) {
      ASSERT_EQ(g->source(m.e), m.s);
      ASSERT_EQ(g->target(m.e), m.t);
    }
  }
};

// A tree built in bulk, then edited: every edit that breaks a node's range
// of edge ids, a bulk-sized block or an inline in-entry must leave every
// list as the model has it.
TEST(ParentTableEdits, ListsFollowAPlainModel) {
  std::mt19937 random(5);
  const unsigned int count = 300;
  std::vector<unsigned int> parents(count, NO);
  for (unsigned int i = 1; i < count; ++i) parents[i] = random() % 3 ? random() % 20 : random() % i;
  std::unique_ptr<Graph> g(newGraph());
  ASSERT_TRUE(g->addTreeFromParents(parents));
  Model model;
  model.live.assign(count, true);
  for (edge e : collect(g->getEdges())) {
    ASSERT_EQ(parents[g->target(e).id], g->source(e).id);
    model.edges.push_back({e, g->source(e), g->target(e)});
  }
  // Grouped by parent, in table order within a parent.
  for (std::size_t k = 1; k < model.edges.size(); ++k) {
    const auto &a = model.edges[k - 1], &b = model.edges[k];
    ASSERT_TRUE(a.s.id < b.s.id || (a.s == b.s && a.t.id < b.t.id));
  }
  model.check(g.get());
  auto anyNode = [&] { return node(random() % model.live.size()); };
  auto add = [&](node a, node b, edge e) {
    if (model.live[a.id] && model.live[b.id]) {
      ASSERT_TRUE(e.isValid());
      model.edges.push_back({e, a, b});
    } else {
      ASSERT_FALSE(e.isValid());
    }
  };
  for (int step = 0; step < 600; ++step) {
    switch (random() % 6) {
      case 0:
      case 1: {  // a single edge, often from a node with a range
        node a = anyNode(), b = anyNode();
        add(a, b, g->addEdge(a, b));
        break;
      }
      case 2: {  // an edge from anywhere in a list
        if (model.edges.empty()) break;
        std::size_t k = random() % model.edges.size();
        g->delEdge(model.edges[k].e);
        model.edges.erase(model.edges.begin() + k);
        break;
      }
      case 3: {
        node n = anyNode();
        g->delNode(n);
        if (!model.live[n.id]) break;
        model.live[n.id] = false;
        auto touches = [&](const Model::E& m) { return m.s == n || m.t == n; };
        model.edges.erase(std::remove_if(model.edges.begin(), model.edges.end(), touches),
                          model.edges.end());
        break;
      }
      case 4: {  // many edges at once, grouped by source or scattered
        std::vector<std::pair<node, node>> ends;
        bool grouped = random() % 2;
        node source = anyNode();
        for (int k = 0; k < 80; ++k) {
          if (!grouped || k % 10 == 0) source = anyNode();
          ends.push_back({source, anyNode()});
        }
        std::vector<edge> added;
        g->addEdges(ends, &added);
        ASSERT_EQ(added.size(), ends.size());
        for (std::size_t k = 0; k < ends.size(); ++k) add(ends[k].first, ends[k].second, added[k]);
        break;
      }
      case 5: {  // a second table, appended
        std::vector<unsigned int> more{NO, 0, 0, 1};
        unsigned int first = unsigned(model.live.size());
        ASSERT_TRUE(g->addTreeFromParents(more));
        model.live.resize(first + more.size(), true);
        std::vector<edge> fresh;
        for (unsigned int i = 1; i < more.size(); ++i)
          for (edge e : collect(g->getInEdges(node(first + i)))) fresh.push_back(e);
        std::sort(fresh.begin(), fresh.end(), [](edge x, edge y) { return x.id < y.id; });
        for (edge e : fresh) model.edges.push_back({e, g->source(e), g->target(e)});
        break;
      }
    }
    ASSERT_NO_FATAL_FAILURE(model.check(g.get())) << "step " << step;
  }
}

// The algorithms read the bulk-built lists in place: the same results as on
// the same tree built edge by edge.
TEST(ParentTableAlgorithms, DepthAsOnATreeBuiltEdgeByEdge) {
  std::mt19937 random(9);
  std::vector<unsigned int> parents(2000, NO);
  std::vector<unsigned int> order(parents.size());
  for (unsigned int i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  for (unsigned int i = 1; i < order.size(); ++i) parents[order[i]] = order[random() % i];
  std::unique_ptr<Graph> bulk(newGraph()), single(newGraph());
  ASSERT_TRUE(bulk->addTreeFromParents(parents));
  single->addNodes(unsigned(parents.size()));
  for (unsigned int i = 0; i < parents.size(); ++i)
    if (parents[i] != NO) single->addEdge(node(parents[i]), node(i));
  ASSERT_TRUE(TreeTest::isTree(bulk.get()));
  DoubleProperty a(bulk.get()), b(single.get());
  std::string error;
  ASSERT_TRUE(bulk->applyPropertyAlgorithm("Depth", &a, error)) << error;
  ASSERT_TRUE(single->applyPropertyAlgorithm("Depth", &b, error)) << error;
  for (unsigned int i = 0; i < parents.size(); ++i)
    ASSERT_EQ(a.getNodeValue(node(i)), b.getNodeValue(node(i))) << "node " << i;
  EXPECT_GT(a.getNodeMax(bulk.get()), 3.0);
}

}  // namespace
