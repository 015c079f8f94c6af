// GraphLevels::numberOfLevels, the count the viewer reports: breadth-first
// distance from the nearest source, cycles walked from their first node.
#include <gtest/gtest.h>
#include <pthread.h>

#include <vornis/Graph.h>
#include <vornis/GraphLevels.h>
#include <functional>
#include <memory>
#include "TestHelpers.h"

using namespace vornis;

namespace {

// Edges are index pairs into the nodes made here, so both numbers of a pair must be below the node
// count. They are added in the listed order, and the caller owns the graph.
std::unique_ptr<Graph> withEdges(unsigned int nodes,
                                 const std::vector<std::pair<unsigned, unsigned>>& edges) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> n;
  g->addNodes(nodes, &n);
  for (const auto& [a, b] : edges) g->addEdge(n[a], n[b]);
  return g;
}

}  // namespace

TEST(GraphLevels, Cases) {
  struct Case {
    const char* name;
    unsigned int nodes;
    std::vector<std::pair<unsigned, unsigned>> edges;
    unsigned int levels;
  };
  // In the shortcut case node 2 is reached from 0 directly, at distance 1, so the count is 2
  // although the path 0, 1, 2 has three nodes. In the last case node 2 has an in-edge from itself
  // and is therefore no source; its walk gives one level, and 0 -> 1 gives the 2.
  const Case cases[] = {
      {"one node", 1, {}, 1},
      {"a tree of depth 3", 6, {{0, 1}, {0, 2}, {2, 3}, {3, 4}, {1, 5}}, 4},
      {"a forest: the deeper tree counts", 5, {{0, 1}, {2, 3}, {3, 4}}, 3},
      {"a shortcut: the nearest distance", 3, {{0, 1}, {1, 2}, {0, 2}}, 2},
      {"a cycle through every node, from its first node", 3, {{0, 1}, {1, 2}, {2, 0}}, 3},
      {"a cycle below a root", 3, {{0, 1}, {1, 2}, {2, 1}}, 3},
      {"a self-loop apart", 3, {{0, 1}, {2, 2}}, 2},
  };
  for (const Case& c : cases) {
    auto g = withEdges(c.nodes, c.edges);
    EXPECT_EQ(GraphLevels::numberOfLevels(g.get()), c.levels) << c.name;
  }
  EXPECT_EQ(GraphLevels::numberOfLevels(nullptr), 0u);
  std::unique_ptr<Graph> empty(newGraph());
  EXPECT_EQ(GraphLevels::numberOfLevels(empty.get()), 0u);
}

TEST(GraphLevels, DeletedNodesAndSubGraphs) {
  // 0 -> 1 -> 2 -> 3; deleting 1 leaves 0 alone and 2 -> 3.
  auto g = withEdges(4, {{0, 1}, {1, 2}, {2, 3}});
  // The sub-graph receives nodes 2 and 3 but not the edge between them, so both are sources at
  // distance 0 and the count is 1.
  Graph* sub = g->addSubGraph();
  sub->addNode(node(2));
  sub->addNode(node(3));
  EXPECT_EQ(GraphLevels::numberOfLevels(sub), 1u);  // the edge is not in the sub-graph
  g->delNode(node(1));
  EXPECT_EQ(GraphLevels::numberOfLevels(g.get()), 2u);
}

// The path has one level per node, and the thread gets 1 << 20 = 1048576 bytes of stack, about one
// byte per node. A count that recursed once per node would overrun it.
TEST(GraphLevels, MillionNodePathOnASmallStack) {
  const unsigned int n = 1000000;
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(n, &nodes);
  std::vector<std::pair<node, node>> ends;
  for (unsigned int i = 1; i < n; ++i) ends.emplace_back(nodes[i - 1], nodes[i]);
  g->addEdges(ends);
  unsigned int levels = 0;
  std::function<void()> count = [&] { levels = GraphLevels::numberOfLevels(g.get()); };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes, so the
  // work travels through the void pointer.
  auto body = [](void* f) -> void* {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &count), 0);
  // The thread writes levels through a reference, so the join must come before levels is read.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(levels, n);
}
