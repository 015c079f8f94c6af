/*
 * Exercises the graph made by newGraph() through its public calls: list order, answers for absent
 * elements, deletion, bulk addition and attribute events. The fixture is built afresh for each of
 * its tests, with one deletion already behind it. The larger tests push adjacency lists through
 * growth and shrinking and compare them with expected lists, with a second graph built edge by
 * edge, or with a plain model updated beside the graph. Lists are compared as vectors, so order
 * counts as much as content.
 */
#include <gtest/gtest.h>

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include "TestHelpers.h"

using namespace vornis;
using vornis::test::collect;

namespace {

class SmallGraph : public ::testing::Test {
 protected:
  // a -> b, a -> c, b -> c, c -> c (loop), plus a deleted node d and edge
  void SetUp() override {
    g.reset(newGraph());
    a = g->addNode();
    b = g->addNode();
    c = g->addNode();
    d = g->addNode();
    ab = g->addEdge(a, b);
    ac = g->addEdge(a, c);
    bc = g->addEdge(b, c);
    cc = g->addEdge(c, c);
    dead = g->addEdge(d, a);
    // Takes the edge dead along, which leaves four edges and a without an incoming one. Both d and
    // dead were the last of their kind added, so a later test can tell from a new id whether
    // theirs was reused.
    g->delNode(d);
  }
  std::unique_ptr<Graph> g;
  node a, b, c, d;
  edge ab, ac, bc, cc, dead;
};

TEST_F(SmallGraph, StructureAndOrder) {
  EXPECT_EQ(g->numberOfNodes(), 3u);
  EXPECT_EQ(g->numberOfEdges(), 4u);
  EXPECT_EQ(collect(g->getNodes()), (std::vector<node>{a, b, c}));
  EXPECT_EQ(collect(g->getEdges()), (std::vector<edge>{ab, ac, bc, cc}));
  EXPECT_EQ(collect(g->getOutNodes(a)), (std::vector<node>{b, c}));
  EXPECT_EQ(collect(g->getInNodes(c)), (std::vector<node>{a, b, c}));
  // The loop cc is listed twice, once as incoming and once as outgoing, which agrees with deg(c):
  // 3 in + 1 out = 4.
  EXPECT_EQ(collect(g->getInOutEdges(c)), (std::vector<edge>{ac, bc, cc, cc}));
  EXPECT_EQ(collect(g->getInOutNodes(b)), (std::vector<node>{a, c}));
  EXPECT_EQ(g->indeg(c), 3u);
  EXPECT_EQ(g->outdeg(c), 1u);
  EXPECT_EQ(g->deg(c), 4u);
  EXPECT_EQ(g->source(bc), b);
  EXPECT_EQ(g->target(bc), c);
  EXPECT_EQ(g->ends(ab), std::make_pair(a, b));
  EXPECT_EQ(g->opposite(ab, b), a);
  EXPECT_EQ(g->opposite(ab, c), node());
  EXPECT_EQ(g->existEdge(a, c), ac);
  EXPECT_EQ(g->existEdge(c, a), edge());
  // With false the direction is ignored, so ac is found from either end.
  EXPECT_EQ(g->existEdge(c, a, false), ac);
  EXPECT_EQ(g->getSource(), a);
  EXPECT_EQ(g->getOneNode(), a);
  EXPECT_EQ(g->getOneEdge(), ab);
  EXPECT_EQ(g->getRoot(), g.get());
  EXPECT_EQ(g->getSuperGraph(), g.get());
}

TEST_F(SmallGraph, AbsentElementsAnswerAsAbsent) {
  std::unique_ptr<Graph> other(newGraph());
  // Gives other a node of id 99, so that id is valid there but unknown to g.
  other->addNodes(100);
  node foreign(99);  // an id this graph never handed out
  struct Case {
    const char* what;
    node n;
    edge e;
  };
  for (const Case& k : {Case{"invalid", node(), edge()}, Case{"deleted", d, dead},
                        Case{"foreign", foreign, edge(77)}}) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(g->isElement(k.n));
    EXPECT_FALSE(g->isElement(k.e));
    EXPECT_EQ(g->indeg(k.n), 0u);
    EXPECT_EQ(g->outdeg(k.n), 0u);
    EXPECT_EQ(g->deg(k.n), 0u);
    EXPECT_TRUE(collect(g->getInNodes(k.n)).empty());
    EXPECT_TRUE(collect(g->getOutNodes(k.n)).empty());
    EXPECT_TRUE(collect(g->getInOutNodes(k.n)).empty());
    EXPECT_TRUE(collect(g->getInEdges(k.n)).empty());
    EXPECT_TRUE(collect(g->getOutEdges(k.n)).empty());
    EXPECT_TRUE(collect(g->getInOutEdges(k.n)).empty());
    EXPECT_EQ(g->source(k.e), node());
    EXPECT_EQ(g->target(k.e), node());
    EXPECT_EQ(g->ends(k.e), std::make_pair(node(), node()));
    EXPECT_EQ(g->opposite(k.e, a), node());
    EXPECT_EQ(g->existEdge(k.n, a, false), edge());
    EXPECT_EQ(g->existEdge(a, k.n, false), edge());
    EXPECT_EQ(g->addEdge(k.n, a), edge());
    EXPECT_EQ(g->addEdge(a, k.n), edge());
    g->delNode(k.n);
    g->delEdge(k.e);
    // All three cases share one graph, so the counts are checked in each round: neither the
    // refused additions nor the deletions of absent elements may change it.
    EXPECT_EQ(g->numberOfNodes(), 3u);
    EXPECT_EQ(g->numberOfEdges(), 4u);
  }
}

TEST_F(SmallGraph, DeletingKeepsOrderAndNeverReusesIds) {
  g->delEdge(ac);
  EXPECT_EQ(collect(g->getOutEdges(a)), (std::vector<edge>{ab}));
  EXPECT_EQ(collect(g->getInEdges(c)), (std::vector<edge>{bc, cc}));
  // Takes ab and bc along, so with ac already gone only the loop cc remains.
  g->delNode(b);
  EXPECT_EQ(collect(g->getNodes()), (std::vector<node>{a, c}));
  EXPECT_EQ(collect(g->getEdges()), (std::vector<edge>{cc}));
  EXPECT_EQ(g->outdeg(a), 0u);
  node fresh = g->addNode();
  EXPECT_GT(fresh.id, d.id);
  edge e = g->addEdge(fresh, a);
  EXPECT_GT(e.id, dead.id);
}

TEST(Graph, ListsGrowPastInlineAndPooledSizes) {
  std::unique_ptr<Graph> g(newGraph());
  node hub = g->addNode();
  std::vector<node> leaves;
  g->addNodes(300, &leaves);
  std::vector<edge> edges;
  for (node n : leaves) edges.push_back(g->addEdge(hub, n));
  EXPECT_EQ(collect(g->getOutEdges(hub)), edges);
  // Remove every other edge, then shrink down to the inline entry.
  for (std::size_t i = 0; i < edges.size(); i += 2) g->delEdge(edges[i]);
  std::vector<edge> kept;
  for (std::size_t i = 1; i < edges.size(); i += 2) kept.push_back(edges[i]);
  EXPECT_EQ(collect(g->getOutEdges(hub)), kept);
  // Of 300 edges 150 were kept, and this deletes 149 of them. Writing i + 1 < size() avoids size()
  // - 1, which would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) g->delEdge(kept[i]);
  EXPECT_EQ(collect(g->getOutEdges(hub)), std::vector<edge>{kept.back()});
  EXPECT_EQ(g->outdeg(hub), 1u);
  // Blocks freed above are reused by another node's list.
  node other = leaves[0];
  // The edge to leaves[0] was the first one deleted, so its lists are empty here. The 40 parallel
  // edges fill its out list and the hub's in list, while the hub's out list keeps its one edge.
  for (int i = 0; i < 40; ++i) g->addEdge(other, hub);
  EXPECT_EQ(g->outdeg(other), 40u);
  EXPECT_EQ(g->indeg(hub), 40u);
  EXPECT_EQ(g->outdeg(hub), 1u);
  // Deleting the hub drops its lists whole and clears the other ends.
  g->delNode(hub);
  EXPECT_EQ(g->numberOfEdges(), 0u);
  EXPECT_EQ(g->outdeg(other), 0u);
  for (node n : leaves) ASSERT_EQ(g->deg(n), 0u);
  g->addEdge(other, leaves[1]);  // the freed blocks are reusable
  EXPECT_EQ(collect(g->getOutNodes(other)), std::vector<node>{leaves[1]});
}

TEST(Graph, BulkAdditionMatchesOneByOne) {
  std::vector<std::pair<unsigned, unsigned>> pairs;
  // i * 7919 is a multiple of i, so the first number comes to 13 % i: 1 for i = 4, and 13 for each
  // i from 14 on. Node 13 thus gets 486 outgoing edges, a long list beside many short ones. The
  // result is below i, so no loop arises here; {3, 3} adds one.
  for (unsigned i = 1; i < 500; ++i) pairs.push_back({(i * 7919u + 13u) % i, i});
  pairs.push_back({3, 3});
  pairs.push_back({3, 4});
  pairs.push_back({3, 4});  // a parallel edge
  std::unique_ptr<Graph> bulk(newGraph()), single(newGraph());
  std::vector<node> nb, ns;
  bulk->addNodes(500, &nb);
  single->addNodes(500, &ns);
  std::vector<std::pair<node, node>> ends;
  for (auto& p : pairs) ends.push_back({nb[p.first], nb[p.second]});
  ends.push_back({node(), nb[0]});  // refused, reported as invalid
  std::vector<edge> added;
  bulk->addEdges(ends, &added);
  ASSERT_EQ(added.size(), ends.size());
  EXPECT_FALSE(added.back().isValid());
  for (auto& p : pairs) single->addEdge(ns[p.first], ns[p.second]);
  EXPECT_EQ(bulk->numberOfEdges(), single->numberOfEdges());
  for (unsigned i = 0; i < 500; ++i) {
    // Edges of two different graphs are compared here, which works only if both hand out the same
    // ids in the same order. The refused pair stands last in the bulk list, so no accepted edge
    // comes after it.
    EXPECT_EQ(collect(bulk->getOutEdges(nb[i])), collect(single->getOutEdges(ns[i])));
    EXPECT_EQ(collect(bulk->getInEdges(nb[i])), collect(single->getInEdges(ns[i])));
  }
}

TEST(Graph, AttributesNotifyAndKeepTypes) {
  std::unique_ptr<Graph> g(newGraph());
  struct Recorder : Observable {
    std::vector<GraphEvent::Type> types;
    void treatEvent(const Event& e) override {
      if (auto* ge = dynamic_cast<const GraphEvent*>(&e)) types.push_back(ge->getType());
    }
  } recorder;
  g->addListener(&recorder);
  std::unique_ptr<Graph> other(newGraph());
  g->setAttribute(names::INTERACTOR_GRAPH_ATTRIBUTE, other.get());
  Graph* back = nullptr;
  // Set through the constant but read by the literal name, so this also pins the constant's text.
  EXPECT_TRUE(g->getAttribute("interactor graph", back));
  EXPECT_EQ(back, other.get());
  int wrong = 0;
  // The value is stored as a Graph*, so reading it as an int has to fail.
  EXPECT_FALSE(g->getAttribute("interactor graph", wrong));
  EXPECT_EQ(recorder.types, (std::vector<GraphEvent::Type>{GraphEvent::BEFORE_SET_ATTRIBUTE,
                                                           GraphEvent::AFTER_SET_ATTRIBUTE}));
  // The recorder is declared after g and destroyed before it, so it is taken off while both exist.
  g->removeListener(&recorder);
}

}  // namespace

namespace vornis {
namespace {

// Bulk builds carve blocks of exact, not power-of-two, sizes; freed ones
// serve later lists. A long mixed sequence of growth and deletion must
// keep every list equal to a plain model of it.
TEST(Graph, ExactBulkBlocksGrowShrinkAndAreReused) {
  const unsigned count = 200;
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(count, &nodes);
  std::vector<std::vector<edge>> out(count), in(count);
  std::vector<std::pair<node, node>> ends;
  // Parent p of node i: sizes 1..9 per parent, mostly not powers of two.
  for (unsigned i = 1; i < count; ++i) ends.push_back({nodes[i / 9], nodes[i]});
  std::vector<edge> added;
  g->addEdges(ends, &added);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    // The model is indexed by node id, which relies on a new graph numbering its nodes from 0
    // without gaps.
    out[ends[k].first.id].push_back(added[k]);
    in[ends[k].second.id].push_back(added[k]);
  }
  std::uint32_t state = 12345;
  auto random = [&](unsigned bound) {
    // The state starts from a constant, so each run repeats the same sequence. The shift drops the
    // lowest bits, which repeat soonest in such a generator. The bound must not be 0.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  auto erase = [](std::vector<edge>& list, edge e) {
    // Erasing in place keeps the order of the rest, as the graph must. The edge has to be in the
    // list, since erasing end() is undefined.
    list.erase(std::find(list.begin(), list.end(), e));
  };
  for (int step = 0; step < 4000; ++step) {
    unsigned a = random(count), b = random(count);
    // About two steps in three add an edge, possibly a loop or a parallel one; the others delete
    // one, or do nothing if a has no outgoing edge.
    if (random(3) != 0) {
      edge e = g->addEdge(nodes[a], nodes[b]);
      out[a].push_back(e);
      in[b].push_back(e);
    } else if (!out[a].empty()) {
      edge e = out[a][random(static_cast<unsigned>(out[a].size()))];
      // Read before the deletion, because a deleted edge answers with an invalid node, whose id
      // could not index the model.
      unsigned target = g->target(e).id;
      g->delEdge(e);
      erase(out[a], e);
      erase(in[target], e);
    }
  }
  for (unsigned i = 0; i < count; ++i) {
    ASSERT_EQ(test::collect(g->getOutEdges(nodes[i])), out[i]) << "node " << i;
    ASSERT_EQ(test::collect(g->getInEdges(nodes[i])), in[i]) << "node " << i;
  }
}

}  // namespace
}  // namespace vornis
