// The icicle by weight: bars as wide as their subtrees' weight, children
// inside their parent's span in their order, and the subtree boxes its
// shape keeps, against a walk of the drawing.
#include <gtest/gtest.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/PluginProgress.h>
#include <vornis/SizeProperty.h>
#include <vornis/TreeShape.h>
#include <vornis/VectorIterator.h>
#include <vornis/WeightedIcicleLayout.h>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "SmallStack.h"

using namespace vornis;

namespace {

// Marks an index without a parent in the parent tables below, where every other entry is the index
// of an earlier node.
constexpr uint32_t ROOT = node::INVALID_ID;
const double NAN_WEIGHT = std::numeric_limits<double>::quiet_NaN();

struct Bar {
  double left, right, y;
};

// Every index's bar after compute().
std::vector<Bar> bars(const WeightedIcicleLayout& icicle) {
  // Sized up front because the placements are stored by their index, so the order in which they
  // are visited does not matter.
  std::vector<Bar> out(icicle.numberOfNodes());
  icicle.forEachPlacement([&](uint32_t i, double x, double y, double w, double) {
    // A placement gives the middle of a bar, so x = 5 and w = 4 become the edges 3 and 7.
    out[i] = {x - w / 2, x + w / 2, y};
  });
  return out;
}

WeightedIcicleLayout laidOut(const std::vector<uint32_t>& parents,
                             std::vector<double> weights = {}) {
  WeightedIcicleLayout icicle;
  icicle.setParents(parents);
  icicle.setSubtreeWeights(std::move(weights));
  // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function and
  // this one returns the layout.
  EXPECT_TRUE(icicle.compute());
  return icicle;
}

double width(const Bar& b) {
  return b.right - b.left;
}

struct WidthCase {
  const char* name;
  std::vector<uint32_t> parents;
  std::vector<double> weights;  // by index, empty: none
  // Shares of the root's span, not of the parent's: a third of a parent that is 4/5 wide is
  // written 4 / 15.
  std::vector<double> shares;   // expected widths as shares of the whole width, by index
};

TEST(WeightedIcicleLayout, WidthsFollowTheSubtreeWeights) {
  // In the NaN case index 1 takes 3 + 3 = 6 from its children, which is 6/10 of the root's 10. In
  // the heavier case the children sum to 8 against a parent of 3, so the span is divided by 8 and
  // each gets 4/8.
  const WidthCase cases[] = {
      {"children of weights 1, 2 and 5",
       {ROOT, 0, 0, 0},
       {8, 1, 2, 5},
       {1, 1 / 8., 2 / 8., 5 / 8.}},
      {"without weights a subtree weighs its nodes and children fill their parent",
       {ROOT, 0, 0, 1, 1, 1},
       {},
       {1, 4 / 5., 1 / 5., 4 / 15., 4 / 15., 4 / 15.}},
      {"a NaN weighs its children (a group of members)",
       {ROOT, 0, 0, 1, 1},
       {10, NAN_WEIGHT, 4, 3, 3},
       {1, 6 / 10., 4 / 10., 3 / 10., 3 / 10.}},
      {"children heavier than their parent share its span", {ROOT, 0, 0}, {3, 4, 4}, {1, 0.5, 0.5}},
      {"a parent's own share stays empty at its right", {ROOT, 0, 0}, {10, 2, 3}, {1, 0.2, 0.3}},
      {"children that weigh nothing share their parent's span equally",
       {ROOT, 0, 1, 1},
       {5, 5, 0, 0},
       {1, 1, 0.5, 0.5}},
      {"negative and infinite weights count as nothing",
       {ROOT, 0, 0, 0},
       {4, -3, 4, std::numeric_limits<double>::infinity()},
       {1, 0, 1, 0}},
      {"a tree that weighs nothing at all is laid out by its nodes",
       {ROOT, 0, 0, 1},
       {0, 0, 0, 0},
       {1, 2 / 3., 1 / 3., 2 / 3.}},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WeightedIcicleLayout icicle = laidOut(c.parents, c.weights);
    const std::vector<Bar> b = bars(icicle);
    ASSERT_EQ(b.size(), c.shares.size());
    for (std::size_t i = 0; i < b.size(); ++i)
      EXPECT_NEAR(width(b[i]), c.shares[i] * icicle.spacing().width, 1e-9) << "index " << i;
  }
}

// Siblings side by side in their order from their parent's left edge, never
// outside its span; the levels as rows, a row and a gap apart.
TEST(WeightedIcicleLayout, ChildrenLieInOrderInsideTheirParentsSpan) {
  // The fixed seed gives the same twenty trees on every run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    const uint32_t n = 1 + random() % 400;
    std::vector<uint32_t> parents(n, ROOT);
    std::vector<double> weights(n);
    // A parent's index is below its child's, which makes one tree rooted at 0 and lets the checks
    // below run in a single pass.
    for (uint32_t i = 1; i < n; ++i) parents[i] = random() % i;
    // Weights are drawn without regard to the tree, so children heavier than their parent, zeros
    // and NaN on leaves and inner nodes can all turn up.
    for (double& w : weights) w = (random() % 5 == 0) ? NAN_WEIGHT : double(random() % 100);
    const WeightedIcicleLayout icicle = laidOut(parents, weights);
    const std::vector<Bar> b = bars(icicle);
    // Where the next child of each index has to start. With a parent's left edge at 0 and children
    // 2 and 3 wide, it goes from 0 to 2 to 5.
    std::vector<double> nextLeft(n);
    std::vector<uint32_t> depth(n, 0);
    for (uint32_t i = 0; i < n; ++i) nextLeft[i] = b[i].left;
    for (uint32_t i = 1; i < n; ++i) {
      const Bar& parent = b[parents[i]];
      depth[i] = depth[parents[i]] + 1;
      EXPECT_GE(b[i].left, parent.left - 1e-9);
      EXPECT_LE(b[i].right, parent.right + 1e-9);
      // Children come in index order here, as the parent table lists them.
      EXPECT_NEAR(b[i].left, nextLeft[parents[i]], 1e-9);
      // Moves on from the measured right edge rather than a computed one, so rounding does not add
      // up over many siblings.
      nextLeft[parents[i]] = b[i].right;
      EXPECT_NEAR(b[i].y, icicle.levelY(depth[i]), 1e-12);
      // The parent's y comes first because y falls with depth.
      EXPECT_NEAR(b[parents[i]].y - b[i].y, icicle.spacing().rowHeight + icicle.spacing().rowGap,
                  1e-9);
    }
  }
}

// The shape's subtree boxes are what a walk of the drawing gives.
TEST(WeightedIcicleLayout, TheShapesSubtreeBoxesAreThoseOfTheDrawing) {
  std::unique_ptr<Graph> graph(newGraph());
  std::mt19937 random(9);
  std::vector<node> nodes{graph->addNode()};
  for (int i = 1; i < 300; ++i) {
    nodes.push_back(graph->addNode());
    // The new node is already in the list, so the modulus leaves it out: the parent is an earlier
    // node and no edge is a loop.
    graph->addEdge(nodes[random() % (nodes.size() - 1)], nodes.back());
  }
  WeightedIcicleLayout icicle;
  ASSERT_TRUE(icicle.setGraph(graph.get()));
  std::vector<double> weights(nodes.size());
  for (double& w : weights) w = double(random() % 50);
  icicle.setSubtreeWeights(weights);
  ASSERT_TRUE(icicle.compute());
  auto* layout = graph->getProperty<LayoutProperty>("viewLayout");
  auto* size = graph->getProperty<SizeProperty>("viewSize");
  icicle.forEachPlacement([&](uint32_t i, double x, double y, double w, double h) {
    // The properties hold floats while the layout computes in doubles, hence the wider tolerance
    // of 1e-3 for the boxes below.
    layout->setNodeValue(icicle.nodeAt(i), Coord(float(x), float(y), 0));
    size->setNodeValue(icicle.nodeAt(i), Size(float(w), float(h), 1));
  });
  std::unique_ptr<TreeShape> shape = TreeShape::ofLayout(icicle.forest());
  ASSERT_TRUE(shape && shape->isTree());
  // Comes after the placements are stored, because the extents are taken with the layout and size
  // properties that the walk reads too.
  ASSERT_TRUE(shape->addExtents(icicle, layout, size, nullptr));
  for (node n : nodes) {
    std::vector<node> below{n};
    // The list grows while it is walked, so it is indexed: an iterator would not survive a
    // reallocation. In a tree each node below n is reached once.
    for (std::size_t k = 0; k < below.size(); ++k)
      forEach(graph->getOutNodes(below[k]), [&](node c) { below.push_back(c); });
    const BoundingBox walked =
        computeBoundingBox(new VectorIterator<node>(below), nullptr, layout, size, nullptr);
    const BoundingBox kept = shape->subtreeBox(n);
    for (int corner = 0; corner < 2; ++corner) {
      EXPECT_NEAR(kept[corner].x, walked[corner].x, 1e-3) << n.id;
      EXPECT_NEAR(kept[corner].y, walked[corner].y, 1e-3) << n.id;
    }
  }
  // Turned nodes are no bars: no boxes are kept for them.
  auto* rotation = graph->getProperty<DoubleProperty>("viewRotation");
  // One turned node among the 300 is enough for a refusal; the same call without a rotation
  // property succeeded above.
  rotation->setNodeValue(nodes[3], 30);
  EXPECT_FALSE(shape->addExtents(icicle, layout, size, rotation));
}

// Lets two calls of progress() pass and cancels from the third on. As state() keeps saying
// CONTINUE, the stop can be learnt only from what progress() returns.
class Stopping : public PluginProgress {
 public:
  ProgressState progress(unsigned long, unsigned long) override {
    return ++asked > 2 ? ProgressState::CANCEL : ProgressState::CONTINUE;
  }
  ProgressState state() const override { return ProgressState::CONTINUE; }
  int asked = 0;
};

TEST(WeightedIcicleLayout, AStopLeavesNothingLaidOutAndADeepPathNeedsNoDeepStack) {
  std::vector<uint32_t> path(1000000);
  // Each node hangs under the one before it, so there are as many levels as nodes.
  for (uint32_t i = 0; i < path.size(); ++i) path[i] = i == 0 ? ROOT : i - 1;
  // A recursion going one call deeper per level would overflow the small stack long before the
  // millionth level.
  testsupport::onSmallStack([&] {
    WeightedIcicleLayout icicle;
    icicle.setParents(path);
    ASSERT_TRUE(icicle.compute());
    EXPECT_EQ(icicle.numberOfLevels(), 1000000u);
    // A path: every bar as wide as the whole.
    double narrowest = icicle.spacing().width;
    icicle.forEachPlacement(
        [&](uint32_t, double, double, double w, double) { narrowest = std::min(narrowest, w); });
    EXPECT_NEAR(narrowest, icicle.spacing().width, 1e-9);
  });
  WeightedIcicleLayout stopped;
  stopped.setParents(path);
  Stopping progress;
  stopped.setProgress(&progress);
  // The path has to be long enough for compute() to ask for progress at least three times, or it
  // would finish and return true.
  EXPECT_FALSE(stopped.compute());
  EXPECT_FALSE(stopped.isComputed());
  int placed = 0;
  // Visiting the placements after a stop is allowed and must yield none, not the part done so far.
  stopped.forEachPlacement([&](uint32_t, double, double, double, double) { ++placed; });
  EXPECT_EQ(placed, 0);
}

}  // namespace
