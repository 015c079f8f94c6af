// The tree a view shows: which children are kept, what the groups hold and
// where they go, how the ids map back, and that the user's graph is left alone.
#include <gtest/gtest.h>
#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DisplayTree.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/TreeTest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "TestHelpers.h"

using namespace vornis;
using vornis::test::collect;
using vornis::test::treeFromParents;

namespace {

// A star: node 0 and its children 1 .. count, labelled "c1" .. "cN".
std::unique_ptr<Graph> star(int count) {
  std::vector<int> parents(std::size_t(count) + 1, 0);
  parents[0] = -1;
  auto g = treeFromParents(parents);
  auto* labels = g->getProperty<StringProperty>(names::VIEW_LABEL);
  labels->setNodeValue(node(0), "root");
  for (int i = 1; i <= count; ++i) labels->setNodeValue(node(unsigned(i)), "c" + std::to_string(i));
  return g;
}

// The labels of n's children in the shown graph, in order.
std::vector<std::string> childLabels(const DisplayTree& tree, node n) {
  auto* labels = tree.shown()->getProperty<StringProperty>(names::VIEW_LABEL);
  std::vector<std::string> out;
  for (node child : collect(tree.shown()->getOutNodes(n)))
    out.push_back(labels->getNodeValue(child));
  return out;
}

std::vector<std::string> names(const std::vector<int>& children) {
  std::vector<std::string> out;
  for (int c : children)
    out.push_back(c < 0 ? DisplayTree::groupLabel(std::size_t(-c)) : "c" + std::to_string(c));
  return out;
}

node lastChild(const Graph* g, node n) {
  return collect(g->getOutNodes(n)).back();
}

DisplayTree::Options keeping(unsigned keep, DisplayTree::Weight weight = {}) {
  DisplayTree::Options options;
  options.keep = keep;
  options.weight = std::move(weight);
  return options;
}

TEST(DisplayTree, WithoutACrowdedNodeTheUsersGraphIsShownItself) {
  struct Case {
    int children;
    unsigned keep;
  };
  for (Case c : {Case{5, 0}, Case{5, 4}, Case{5, 5}, Case{5, 100}, Case{0, 3}}) {
    auto g = star(c.children);
    const DisplayTree tree(g.get(), keeping(c.keep));
    EXPECT_EQ(tree.shown(), g.get()) << c.children << " children, keep " << c.keep;
    EXPECT_FALSE(tree.grouping());
    EXPECT_EQ(tree.groupCount(), 0u);
    EXPECT_EQ(tree.userNode(node(1)), c.children ? node(1) : node());
  }
  // Nothing that is not a tree is grouped.
  auto cycle = treeFromParents({-1, 0, 0, 0, 0});
  cycle->addEdge(node(4), node(0));
  EXPECT_EQ(DisplayTree(cycle.get(), keeping(1)).shown(), cycle.get());
  // A crowded root beside a cycle that has no root, a second root, a node
  // with two parents.
  auto beside = treeFromParents({-1, 0, 0, 0, 0, 6, 5});
  auto twoRoots = treeFromParents({-1, 0, 0, 0, 0, -1});
  auto twoParents = treeFromParents({-1, 0, 0, 0, 0, 1});
  twoParents->addEdge(node(2), node(5));
  for (Graph* g : {beside.get(), twoRoots.get(), twoParents.get()})
    EXPECT_EQ(DisplayTree(g, keeping(1)).shown(), g);
  EXPECT_EQ(DisplayTree(nullptr, keeping(1)).shown(), nullptr);
}

TEST(DisplayTree, TheHeaviestAreKeptInTheirOrderAndTheOthersGroupedLast) {
  // Children 1 .. 10 of a star; keep 3. Each row: the weights and the
  // children of the root and of each nested group that follow, in the
  // order shown (a negative entry is a group of that many).
  struct Case {
    const char* what;
    std::vector<double> weights;  // of children 1 .. 10
    std::vector<std::vector<int>> levels;
  };
  const std::vector<Case> cases = {
      {"all equal: the first ones in input order",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {{1, 2, 3, -7}, {4, 5, 6, -4}, {7, 8, 9, 10}}},
      {"one huge child at the end",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1e12},
       {{1, 2, 10, -7}, {3, 4, 5, -4}, {6, 7, 8, 9}}},
      {"random sizes, kept in input order, not by weight",
       {5, 90, 3, 70, 8, 60, 1, 2, 4, 9},
       {{2, 4, 6, -7}, {1, 5, 10, -4}, {3, 7, 8, 9}}},
      {"ties among the heaviest: the earlier wins",
       {7, 9, 7, 9, 7, 1, 1, 1, 1, 7},
       {{1, 2, 4, -7}, {3, 5, 10, -4}, {6, 7, 8, 9}}},
      {"a weight that is not a number weighs least",
       {std::nan(""), 1, 1, 1, 1, 1, 1, 1, 1, 2},
       {{2, 3, 10, -7}, {4, 5, 6, -4}, {1, 7, 8, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = star(10);
    const DisplayTree tree(g.get(),
                           keeping(3, [&](node n) { return c.weights[std::size_t(n.id) - 1]; }));
    ASSERT_TRUE(tree.grouping());
    EXPECT_EQ(tree.groupCount(), 2u);
    EXPECT_TRUE(TreeTest::isTree(tree.shown()));
    EXPECT_EQ(tree.shown()->numberOfNodes(), 11u + 2u);
    node at(0);
    for (const std::vector<int>& level : c.levels) {
      EXPECT_EQ(childLabels(tree, at), names(level)) << "below " << at.id;
      at = lastChild(tree.shown(), at);
    }
  }
}

TEST(DisplayTree, GroupsKnowTheirOwnerMembersAndWhereAUserNodeIsShown) {
  auto g = star(10);
  const DisplayTree tree(g.get(), keeping(3));
  const node first = lastChild(tree.shown(), node(0)), second = lastChild(tree.shown(), first);
  EXPECT_TRUE(tree.isGroup(first));
  EXPECT_TRUE(tree.isGroup(second));
  EXPECT_FALSE(tree.isGroup(node(0)));
  EXPECT_EQ(tree.groupOwner(first), node(0));
  EXPECT_EQ(tree.groupOwner(second), node(0));
  EXPECT_EQ(tree.userNode(first), node());
  EXPECT_EQ(tree.userNode(node(7)), node(7));
  // The first group holds 4 .. 10 (its level, then the nested one's); the second 7 .. 10.
  std::vector<unsigned> held;
  for (node n : tree.members(first)) held.push_back(n.id);
  EXPECT_EQ(held, (std::vector<unsigned>{4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(tree.members(second).size(), 4u);
  EXPECT_EQ(tree.members(node(0)).size(), 0u);
  // At the root a grouped child is shown as its group; below, as itself.
  EXPECT_EQ(tree.shownChildHolding(node(2), node(0)), node(2));
  EXPECT_EQ(tree.shownChildHolding(node(5), node(0)), first);
  EXPECT_EQ(tree.shownChildHolding(node(9), node(0)), first);
  EXPECT_EQ(tree.shownChildHolding(node(9), first), second);
  EXPECT_EQ(tree.shownChildHolding(node(9), second), node(9));
  EXPECT_EQ(tree.shownChildHolding(node(2), first), node());
  EXPECT_EQ(tree.shownChildHolding(node(0), node(0)), node());
}

TEST(DisplayTree, WithoutAWeightTheChildrenWithFewestDescendantsAreGrouped) {
  //            0
  //   1  2  3  4  5  6       children of 0; 2 and 5 have children of their own
  //      7     8 9 10        (4 has 8, 9, 10; 2 has 7)
  auto g = treeFromParents({-1, 0, 0, 0, 0, 0, 0, 2, 4, 4, 4});
  const DisplayTree tree(g.get(), keeping(2));
  auto* labels = tree.shown()->getProperty<StringProperty>(names::VIEW_LABEL);
  std::vector<unsigned> rootChildren;
  for (node n : collect(tree.shown()->getOutNodes(node(0)))) rootChildren.push_back(n.id);
  ASSERT_EQ(rootChildren.size(), 3u);
  EXPECT_EQ(rootChildren[0], 2u);
  EXPECT_EQ(rootChildren[1], 4u);
  EXPECT_EQ(labels->getNodeValue(node(rootChildren[2])), "4 others");
  // Node 4 has 3 children = keep + 1: shown as they are.
  EXPECT_EQ(tree.shown()->outdeg(node(4)), 3u);
  EXPECT_EQ(tree.shown()->outdeg(node(2)), 1u);
}

TEST(DisplayTree, TheUsersGraphIsUntouchedAndItsViewPropertiesAreCopied) {
  auto g = star(6);
  auto* colors = g->getProperty<ColorProperty>(names::VIEW_COLOR);
  colors->setAllNodeValue(Color(1, 2, 3));
  colors->setNodeValue(node(5), Color(9, 9, 9));
  g->getProperty<DoubleProperty>("size")->setNodeValue(node(1), 42);
  const std::vector<std::string> before = g->getPropertyNames();
  const unsigned nodes = g->numberOfNodes(), edges = g->numberOfEdges();

  DisplayTree tree(g.get(), keeping(2));
  ASSERT_TRUE(tree.grouping());
  EXPECT_EQ(g->getPropertyNames(), before);
  EXPECT_EQ(g->numberOfNodes(), nodes);
  EXPECT_EQ(g->numberOfEdges(), edges);
  EXPECT_EQ(collect(g->getOutNodes(node(0))).size(), 6u);

  Graph* shown = tree.shown();
  auto* shownLabels = shown->getProperty<StringProperty>(names::VIEW_LABEL);
  auto* shownColors = dynamic_cast<ColorProperty*>(shown->getProperty(names::VIEW_COLOR));
  ASSERT_NE(shownColors, nullptr);
  EXPECT_EQ(shownLabels->getNodeValue(node(3)), "c3");
  EXPECT_EQ(shownColors->getNodeValue(node(5)), Color(9, 9, 9));
  EXPECT_EQ(shownColors->getNodeValue(node(2)), Color(1, 2, 3));
  // Only what the view draws is copied, not the user's attributes.
  EXPECT_FALSE(shown->existProperty("size"));
  const node group = lastChild(shown, node(0));
  auto* flags = dynamic_cast<BooleanProperty*>(shown->getProperty(names::VIEW_GROUP));
  ASSERT_NE(flags, nullptr);
  EXPECT_TRUE(flags->getNodeValue(group));
  EXPECT_FALSE(flags->getNodeValue(node(1)));
  EXPECT_EQ(shownLabels->getNodeValue(group), "4 others");

  // A change of the user's colours reaches the shown graph when asked for.
  colors->setNodeValue(node(2), Color(7, 7, 7));
  tree.copyViewProperties();
  EXPECT_EQ(shownColors->getNodeValue(node(2)), Color(7, 7, 7));
  EXPECT_EQ(shownLabels->getNodeValue(group), "4 others");
}

TEST(DisplayTree, IdsTheUsersGraphLostStayDeadAndTheRestKeepTheirIds) {
  auto g = star(8);
  g->delNode(node(3));
  g->delNode(node(6));
  const DisplayTree tree(g.get(), keeping(2));
  ASSERT_TRUE(tree.grouping());
  Graph* shown = tree.shown();
  EXPECT_FALSE(shown->isElement(node(3)));
  EXPECT_FALSE(shown->isElement(node(6)));
  EXPECT_TRUE(TreeTest::isTree(shown));
  EXPECT_EQ(shown->getProperty<StringProperty>("viewLabel")->getNodeValue(node(8)), "c8");
  EXPECT_EQ(tree.userNode(node(3)), node());
  EXPECT_EQ(childLabels(tree, node(0)), names({1, 2, -4}));
}

TEST(DisplayTree, AWideStarSplitsItsGroupsIntoABalancedTreeOfGroups) {
  // Each row: the star's children, the keep, and the most group levels
  // between the root and any child (a chain of one group per row would
  // need children / keep of them).
  struct Case {
    int children;
    unsigned keep;
    unsigned groupLevels;
  };
  for (Case c : {Case{2000, 100, 2}, Case{2000, 10, 5}, Case{50000, 59, 3}, Case{12, 3, 2}}) {
    SCOPED_TRACE(std::to_string(c.children) + " children, keep " + std::to_string(c.keep));
    auto g = star(c.children);
    const DisplayTree tree(g.get(), keeping(c.keep));
    Graph* shown = tree.shown();
    ASSERT_TRUE(TreeTest::isTree(shown));
    // Breadth first from the root: every child once, at most keep + 1 in
    // a row, a group's label its members' count, nested groups' members
    // among their group's.
    auto* labels = shown->getProperty<StringProperty>(names::VIEW_LABEL);
    std::vector<std::pair<node, unsigned>> todo{{node(0), 0}};
    std::vector<int> seen(std::size_t(c.children) + 1, 0);
    unsigned deepest = 0;
    for (std::size_t head = 0; head < todo.size(); ++head) {
      const auto [at, depth] = todo[head];
      const std::vector<node> children = collect(shown->getOutNodes(at));
      EXPECT_LE(children.size(), c.keep + 1);
      for (node child : children) {
        if (!tree.isGroup(child)) {
          ++seen[child.id];
          deepest = std::max(deepest, depth);
          continue;
        }
        EXPECT_EQ(labels->getNodeValue(child), DisplayTree::groupLabel(tree.members(child).size()));
        EXPECT_GE(tree.members(child).size(), 2u) << "no group of one";
        if (tree.isGroup(at)) {
          const DisplayTree::Members outer = tree.members(at), inner = tree.members(child);
          EXPECT_TRUE(inner.begin() >= outer.begin() && inner.end() <= outer.end());
        }
        todo.push_back({child, depth + 1});
      }
    }
    for (int i = 1; i <= c.children; ++i) ASSERT_EQ(seen[std::size_t(i)], 1) << "child " << i;
    EXPECT_LE(deepest, c.groupLevels);
    EXPECT_EQ(tree.members(lastChild(shown, node(0))).size(),
              std::size_t(c.children) - (collect(shown->getOutNodes(node(0))).size() - 1));
  }
}

TEST(DisplayTree, TheTreeOfGroupsIsDrawnAsNarrowAsAFewNodesUnderItsGroup) {
  // A star of 2,000 laid out as the view does: sizes from "viewSize",
  // groups over their last child, gaps that follow the widths.
  auto g = star(2000);
  const DisplayTree tree(g.get(), keeping(59));
  Graph* shown = tree.shown();
  auto* sizes = shown->getProperty<SizeProperty>(names::VIEW_SIZE);
  TidyTreeLayout tidy;
  ASSERT_TRUE(tidy.setGraph(shown));
  const uint32_t n = tidy.numberOfNodes();
  std::vector<float> widths(n), heights(n);
  std::vector<uint32_t> groups;
  for (uint32_t i = 0; i < n; ++i) {
    widths[i] = sizes->getNodeValue(tidy.nodeAt(i)).getW();
    heights[i] = sizes->getNodeValue(tidy.nodeAt(i)).getH();
    if (tree.isGroup(tidy.nodeAt(i))) groups.push_back(i);
  }
  tidy.setNodeSizes(widths, heights);
  tidy.setOverLastChild(groups);
  tidy.setGapsFollowWidths(true);
  ASSERT_TRUE(tidy.compute());
  // The kept children and the group keep their size; everything under the
  // group lies within a few nodes' width of it.
  const node first = lastChild(shown, node(0));
  double keptLeft = INFINITY, keptRight = -INFINITY, inLeft = INFINITY, inRight = -INFINITY;
  for (uint32_t i = 0; i < n; ++i) {
    const node at = tidy.nodeAt(i);
    if (at == node(0)) continue;
    if (tidy.parentOf(i) == 0 && at != node(0)) {
      EXPECT_EQ(widths[i], 1.f);
      keptLeft = std::min(keptLeft, tidy.xOf(i)), keptRight = std::max(keptRight, tidy.xOf(i));
      continue;
    }
    inLeft = std::min(inLeft, tidy.xOf(i) - widths[i] / 2);
    inRight = std::max(inRight, tidy.xOf(i) + widths[i] / 2);
  }
  ASSERT_TRUE(tree.isGroup(first));
  const double row = keptRight - keptLeft;
  EXPECT_GT(row, 50.0) << "the kept row";
  EXPECT_LT(inRight - inLeft, 8.0)
      << "the 1,941 others under their group, next to a row of " << row;
}

// A crowded node that lands in its parent's group is drawn smaller twice:
// by its parent's groups and by its own. The sizes follow the tree, not the
// ids: the same tree numbered bottom up (the inner owner before the outer)
// draws every node as large as numbered top down.
TEST(DisplayTree, ACrowdedNodeInAGroupIsDrawnSmallerWhateverItsId) {
  // The root has 20 children; one of them, the lightest, has 10 leaves.
  auto sizesOf = [](const std::vector<int>& parents, unsigned root, unsigned inner) {
    auto g = treeFromParents(parents);
    const DisplayTree tree(g.get(),
                           keeping(4, [inner](node n) { return n.id == inner ? 0.0 : 1.0; }));
    EXPECT_TRUE(tree.grouping());
    auto* sizes = tree.shown()->getProperty<SizeProperty>(names::VIEW_SIZE);
    std::vector<float> widths;
    for (unsigned v = 0; v < parents.size(); ++v)
      widths.push_back(sizes->getNodeValue(node(v)).getW());
    EXPECT_EQ(widths[root], 1.f);
    EXPECT_LT(widths[inner], 1.f) << "in the root's group";
    EXPECT_LT(*std::min_element(widths.begin() + 21, widths.end()), widths[inner])
        << "its grouped leaves, in its own group too";
    return widths;
  };
  std::vector<int> topDown(31, 0), bottomUp(31, 20);
  topDown[0] = -1;
  for (int v = 21; v <= 30; ++v) topDown[std::size_t(v)] = 20;
  bottomUp[20] = -1;
  for (int v = 21; v <= 30; ++v) bottomUp[std::size_t(v)] = 0;
  std::vector<float> expected = sizesOf(topDown, 0, 20);
  std::swap(expected[0], expected[20]);  // the two numberings differ by swapping 0 and 20
  EXPECT_EQ(sizesOf(bottomUp, 20, 0), expected);
}

}  // namespace
