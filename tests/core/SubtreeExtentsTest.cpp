// SubtreeExtents against the plain walk: for every node, the box of the
// node and its descendants as computeBoundingBox gives it, on random trees
// and after random edits of the drawing and of the structure.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/SubtreeExtents.h>
#include <vornis/VectorIterator.h>
#include <random>

#include "TestHelpers.h"
#include "TestTrees.h"

namespace vornis {
namespace {

using vornis::testsupport::nodesBelow;

// Plain pointers to properties that the graph owns. A null member stands for a missing property
// and is handed on as it is to both sides of the comparison.
struct Drawing {
  LayoutProperty* layout;
  SizeProperty* size;
  DoubleProperty* rotation;
};

// The reference answer, built anew on each call from the list of n and its descendants, so it
// can't hold anything stale. Being outside the fixture, it calls the free nodesBelow, not the
// fixture's random picker of the same name.
BoundingBox walkedBox(const Graph& g, node n, const Drawing& d) {
  return computeBoundingBox(new VectorIterator<node>(nodesBelow(g, n)), nullptr, d.layout, d.size,
                            d.rotation);
}

// Compares the corners without asking isValid, so two boxes that are both empty must match in
// their corners too.
bool sameBox(const BoundingBox& a, const BoundingBox& b) {
  return a.min == b.min && a.max == b.max;
}

class SubtreeExtentsTest : public ::testing::Test {
 protected:
  // Fixed seed, and gtest builds a new fixture per test, so a test's random sequence doesn't
  // depend on which tests ran before it.
  std::mt19937 random{20261221};

  float uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  }
  // A random index from 0 to n - 1; n must not be 0. Inside the fixture this name hides the free
  // function that lists a subtree.
  unsigned int nodesBelow(unsigned int n) { return random() % n; }

  void randomTree(unsigned int count) {
    std::vector<int> parents(count, -1);
    // A parent's index is always lower than its child's, so there are no cycles and node 0 is the
    // one root: node 1 always hangs from 0, node 2 from 0 or 1.
    for (unsigned int i = 1; i < count; ++i) parents[i] = static_cast<int>(nodesBelow(i));
    // Assigning here destroys the previous graph with its properties, so d has to be fetched again
    // right after.
    graph = test::treeFromParents(parents, &nodes);
    d = {graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT),
         graph->getProperty<SizeProperty>(names::VIEW_SIZE),
         graph->getProperty<DoubleProperty>(names::VIEW_ROTATION)};
    for (node n : nodes) draw(n);
  }
  void draw(node n) {
    d.layout->setNodeValue(n, Coord(uniform(-500, 500), uniform(-500, 500), uniform(-5, 5)));
    // Widths start below zero: about one node in eleven (3 of 33) gets a negative width, which
    // both sides must treat alike.
    d.size->setNodeValue(n, Size(uniform(-3, 30), uniform(0, 20), uniform(0, 2)));
    // About one node in four is turned, so boxes mix turned and unturned nodes.
    d.rotation->setNodeValue(n, nodesBelow(4) == 0 ? uniform(-360, 360) : 0.0);
  }

  // Every node of the graph agrees with the walk.
  void expectAllAgree(SubtreeExtents& extents, const Drawing& with, const char* step) {
    int wrong = 0;
    forEach(graph->getNodes(), [&](node n) {
      BoundingBox expected = walkedBox(*graph, n, with);
      BoundingBox got = extents.box(n, with.layout, with.size, with.rotation);
      // The counter moves only on a mismatch, thanks to the short circuit. Ten wrong nodes give
      // three detailed messages, then the total of 10 from the check after the loop.
      if (!sameBox(expected, got) && ++wrong <= 3)
        ADD_FAILURE() << step << ": node " << n.id << " got (" << got.min.x << "," << got.min.y
                      << ")-(" << got.max.x << "," << got.max.y << "), walk gives ("
                      << expected.min.x << "," << expected.min.y << ")-(" << expected.max.x << ","
                      << expected.max.y << ")";
    });
    EXPECT_EQ(wrong, 0) << step;
  }

  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;
  Drawing d{};
};

TEST_F(SubtreeExtentsTest, RandomTreesAndEditsAgreeWithTheWalk) {
  for (unsigned int round = 0; round < 6; ++round) {
    randomTree(50 + 60 * round);
    // One object lives through all twelve edits of the round, so figures kept from before an edit
    // would show up as mismatches.
    SubtreeExtents extents(graph.get());
    expectAllAgree(extents, d, "fresh");
    for (int edit = 0; edit < 12; ++edit) {
      // Collected again for every edit, since nodes still lists deleted nodes and lacks the added
      // ones.
      std::vector<node> alive = test::collect(graph->getNodes());
      node n = alive[nodesBelow(static_cast<unsigned int>(alive.size()))];
      const char* step = "";
      switch (edit % 6) {
        case 0:
          d.layout->setNodeValue(n, Coord(uniform(-900, 900), uniform(-900, 900), 0));
          step = "move a node";
          break;
        case 1:
          d.size->setNodeValue(n, Size(uniform(0, 200), uniform(0, 200), 1));
          step = "resize a node";
          break;
        case 2:
          d.rotation->setNodeValue(n, uniform(-180, 180));
          step = "turn a node";
          break;
        case 3: {
          node added = graph->addNode();
          graph->addEdge(n, added);
          draw(added);
          step = "add a leaf";
          break;
        }
        case 4:
          // The first live node is spared, so the graph never runs empty; when it is picked, this
          // step edits nothing.
          if (n != alive.front()) graph->delNode(n);  // its subtree becomes trees of their own
          step = "delete a node";
          break;
        case 5:
          d.size->setAllNodeValue(Size(uniform(1, 9), uniform(1, 9), 1));
          step = "resize all";
          break;
      }
      expectAllAgree(extents, d, step);
    }
  }
}

TEST_F(SubtreeExtentsTest, MissingPropertiesMeanWhatTheyMeanToComputeBoundingBox) {
  randomTree(80);
  SubtreeExtents extents(graph.get());
  // The same extents object answers for all four combinations in turn, so a box worked out for one
  // set of properties must not be returned for the next.
  const Drawing cases[] = {{d.layout, nullptr, d.rotation},
                           {d.layout, d.size, nullptr},
                           {d.layout, nullptr, nullptr},
                           {nullptr, d.size, d.rotation}};
  for (const Drawing& c : cases) expectAllAgree(extents, c, "missing property");
  EXPECT_FALSE(extents.box(nodes[0], nullptr, d.size, d.rotation).isValid());
  // Back to the full drawing.
  expectAllAgree(extents, d, "all properties again");
}

TEST_F(SubtreeExtentsTest, APropertyDeletedOrReplacedIsNotUsedAnyMore) {
  randomTree(40);
  SubtreeExtents extents(graph.get());
  expectAllAgree(extents, d, "before");
  graph->delLocalProperty(names::VIEW_SIZE);
  EXPECT_FALSE(extents.upToDate());
  // d.size still points to the deleted property, so the rest of the test goes through this copy
  // with the newly fetched one.
  Drawing replaced{d.layout, graph->getProperty<SizeProperty>(names::VIEW_SIZE), d.rotation};
  replaced.size->setAllNodeValue(Size(50, 50, 0));
  expectAllAgree(extents, replaced, "new size property");
}

TEST_F(SubtreeExtentsTest, QueriesCostNothingUntilTheDrawingChanges) {
  randomTree(200);
  SubtreeExtents extents(graph.get());
  extents.box(nodes[0], d.layout, d.size, d.rotation);
  EXPECT_TRUE(extents.upToDate());
  // Colours, edge bends and attributes do not move a node.
  auto* colors = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  colors->setNodeValue(nodes[3], Color(1, 2, 3, 4));
  // The bend lies in the same layout property as the node positions, so a change of an edge value
  // must be told apart from a change of a node value.
  d.layout->setEdgeValue(test::collect(graph->getEdges()).front(), {Coord(9000, 9000, 0)});
  graph->setAttribute("any", 1);
  EXPECT_TRUE(extents.upToDate());
  d.layout->setNodeValue(nodes[7], Coord(1, 1, 1));
  EXPECT_FALSE(extents.upToDate());
  expectAllAgree(extents, d, "after a move");
}

TEST_F(SubtreeExtentsTest, ChangesMadeWhileObserversAreHeldCountAtOnce) {
  randomTree(30);
  SubtreeExtents extents(graph.get());
  expectAllAgree(extents, d, "before");
  Observable::holdObservers();
  // Far outside the ±500 range of the other nodes, so an outdated box of node 5 or of an ancestor
  // can't pass by chance.
  d.layout->setNodeValue(nodes[5], Coord(5000, -5000, 0));
  graph->addEdge(nodes[5], graph->addNode());
  expectAllAgree(extents, d, "while held");
  // The hold is static state that would reach into later tests. The checks above record failures
  // without returning, so a mismatch doesn't skip this release.
  Observable::unholdObservers();
  expectAllAgree(extents, d, "after the release");
}

TEST_F(SubtreeExtentsTest, SubGraphsAndNodesOutsideTheGraph) {
  randomTree(60);
  Graph* sub = graph->addSubGraph("part");
  for (std::size_t i = 0; i < nodes.size(); i += 2) sub->addNode(nodes[i]);
  forEach(graph->getEdges(), [&](edge e) {
    // Only edges with both ends kept are added, so a kept node whose parent has an odd index
    // becomes a root in the sub-graph.
    if (sub->isElement(graph->source(e)) && sub->isElement(graph->target(e))) sub->addEdge(e);
  });
  SubtreeExtents extents(sub);
  int wrong = 0;
  forEach(sub->getNodes(), [&](node n) {
    wrong += !sameBox(walkedBox(*sub, n, d), extents.box(n, d.layout, d.size, d.rotation));
  });
  EXPECT_EQ(wrong, 0);
  // A node the sub-graph does not hold: its own box, as the walk gives it.
  EXPECT_TRUE(
      sameBox(extents.box(nodes[1], d.layout, d.size, d.rotation), walkedBox(*sub, nodes[1], d)));
}

TEST_F(SubtreeExtentsTest, AGraphDeletedFirstLeavesNothingDangling) {
  randomTree(10);
  SubtreeExtents extents(graph.get());
  extents.box(nodes[0], d.layout, d.size, d.rotation);
  // The properties go with the graph, which is why the last query passes null instead of d's
  // members.
  graph.reset();
  EXPECT_EQ(extents.graph(), nullptr);
  EXPECT_FALSE(extents.box(nodes[0], nullptr, nullptr, nullptr).isValid());
}

TEST_F(SubtreeExtentsTest, DeepPathNeedsNoDeepStack) {
  std::unique_ptr<Graph> path(newGraph());
  std::vector<node> added;
  path->addNodes(300000, &added);
  std::vector<std::pair<node, node>> ends;
  for (std::size_t i = 1; i < added.size(); ++i) ends.emplace_back(added[i - 1], added[i]);
  path->addEdges(ends);
  auto* layout = path->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  // Only the deepest node is moved, so the top box reaches -1e6 only if its position is carried up
  // through all 300000 levels.
  layout->setNodeValue(added.back(), Coord(0, -1e6f, 0));
  SubtreeExtents extents(path.get());
  BoundingBox top = extents.box(added.front(), layout, nullptr, nullptr);
  EXPECT_EQ(top.min.y, -1e6f);
  EXPECT_EQ(top.max.y, 0.f);
}

}  // namespace
}  // namespace vornis
