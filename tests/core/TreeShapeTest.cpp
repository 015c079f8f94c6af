// The shape a tidy layout keeps with its graph: every pass that reads it
// (the tree test, "Depth", "Dag Level", the level count, getSource,
// SubtreeExtents and SubtreeTotals' counts) answers exactly as its own sweep
// of the graph does, on
// trees and on graphs that are not trees, and stops reading it once the
// graph or the drawing changes.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/GraphLevels.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/PluginProgress.h>
#include <vornis/SizeProperty.h>
#include <vornis/SubtreeExtents.h>
#include <vornis/SubtreeTotals.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/TreeShape.h>
#include <vornis/TreeTest.h>
#include <vornis/VectorIterator.h>
#include <functional>
#include <random>

#include "TestHelpers.h"
#include "TestTrees.h"

namespace vornis {
namespace {

using vornis::testsupport::nodesBelow;

// Lays g out as the hierarchy view does (positions as floats, z = 0, into
// "viewLayout"), and keeps the shape the layout found, boxes included.
void layOutAndKeep(Graph& g) {
  // The ASSERT macros return from this helper only, so a caller goes on after a failure here and
  // must check keptShape() itself before it reads the shape.
  TidyTreeLayout tidy;
  ASSERT_TRUE(tidy.setGraph(&g));
  ASSERT_TRUE(tidy.compute());
  auto* layout = g.getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = g.getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* rotation = g.getProperty<DoubleProperty>(names::VIEW_ROTATION);
  std::vector<node> nodes;
  std::vector<Coord> coords;
  // The index i is the layout's own numbering, not a node id, so nodeAt has to translate it. The
  // values are gathered first and written in one call below.
  tidy.forEachPlacement([&](uint32_t i, double x, double y) {
    nodes.push_back(tidy.nodeAt(i));
    coords.push_back(Coord(float(x), float(y), 0.f));
  });
  // The positions must be in the property before the shape is made, because ofDrawing and
  // addExtents take the boxes from this property and not from the layout's doubles.
  layout->setNodeValues(nodes, coords);
  // The levels and the boxes side by side, as the view makes them; the
  // two steps one after the other give the same shape.
  std::shared_ptr<TreeShape> shape = TreeShape::ofDrawing(tidy, layout, size, rotation);
  ASSERT_TRUE(shape);
  std::unique_ptr<TreeShape> stepped = TreeShape::ofLayout(tidy);
  ASSERT_TRUE(stepped);
  // Boxes may be refused for a graph, so only agreement is asked: the stepped way must have boxes
  // exactly when the combined way has them.
  EXPECT_EQ(stepped->addExtents(tidy, layout, size, rotation),
            shape->hasExtents(layout, size, rotation));
  // The two ways are compared node by node and without tolerance, so both must do the same float
  // arithmetic and not just come close.
  forEach(g.getNodes(), [&](node n) {
    ASSERT_EQ(stepped->levelOf(n), shape->levelOf(n));
    ASSERT_EQ(stepped->descendantsOf(n), shape->descendantsOf(n));
    const BoundingBox a = stepped->subtreeBox(n), b = shape->subtreeBox(n);
    ASSERT_TRUE(a.min == b.min && a.max == b.max) << n.id;
  });
  // Keeping the shape comes last, since a position written afterwards would make its boxes stale.
  g.keepShape(shape);
}

// What the passes answer about g.
struct Answers {
  bool tree = false;
  unsigned levels = 0;
  node source;
  // An algorithm that fails gives an empty vector. Two runs that both fail therefore compare
  // equal, while a failure on one side only shows as a difference in length.
  std::vector<double> depth, dagLevel;  // by node order; empty when the algorithm failed
  std::vector<unsigned> descendants;    // by node order

  // Depths are compared as exact doubles; they are whole-numbered levels, so a kept shape has no
  // rounding to excuse a difference.
  bool operator==(const Answers& o) const {
    return tree == o.tree && levels == o.levels && source == o.source && depth == o.depth &&
           dagLevel == o.dagLevel && descendants == o.descendants;
  }
};

std::vector<double> measure(Graph& g, const std::string& algorithm) {
  // The property lives on the stack, so no result of an earlier measurement can stand in for one
  // that the algorithm failed to write.
  DoubleProperty values(&g);
  values.setAllNodeValue(-7);  // a default the results must overwrite
  std::string error;
  if (!g.applyPropertyAlgorithm(algorithm, &values, error)) return {};
  std::vector<double> out;
  // The values are read in the order of getNodes(), not by id, so two results can be compared only
  // if the graph's nodes were the same both times.
  forEach(g.getNodes(), [&](node n) { out.push_back(values.getNodeValue(n)); });
  return out;
}

std::vector<unsigned> descendantCounts(Graph& g) {
  SubtreeTotals totals(&g);
  std::vector<unsigned> out;
  forEach(g.getNodes(), [&](node n) { out.push_back(totals.descendants(n)); });
  out.push_back(totals.descendants(node(g.getRoot()->numberOfNodes() + 100)));  // no node
  return out;
}

// The same calls serve both sides of a comparison. Whether they sweep the graph or read the shape
// depends only on whether g keeps a shape at that moment, so the caller sets that up first.
Answers answers(Graph& g) {
  return {TreeTest::isTree(&g), GraphLevels::numberOfLevels(&g), g.getSource(),
          measure(g, "Depth"),  measure(g, "Dag Level"),         descendantCounts(g)};
}

// Random recursive trees with their ids in shuffled order, and their kin.
std::vector<int> randomParents(unsigned count, std::mt19937& random) {
  // The shuffled order decides who may be whose parent: perm[0] is the root, and each later entry
  // hangs below one that stands before it, so no cycle can arise. With count 3 and perm {2, 0, 1},
  // node 2 is the root, node 0 gets parent 2, and node 1 gets 2 or 0. A parent's id may thus be
  // larger than its child's, which a pass relying on id order would get wrong.
  std::vector<unsigned> perm(count);
  for (unsigned i = 0; i < count; ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), random);
  std::vector<int> parents(count, -1);
  for (unsigned i = 1; i < count; ++i) parents[perm[i]] = static_cast<int>(perm[random() % i]);
  return parents;
}

// The first node an iterator gives (which it deletes), or the invalid node.
node firstOf(Iterator<node>* nodes) {
  // A default node is invalid, which serves both as the "nothing seen yet" mark and as the answer
  // for an iterator that gives nothing.
  node first;
  forEach(nodes, [&](node n) {
    if (!first.isValid()) first = n;
  });
  return first;
}

// A case holds a recipe and not a graph, so every test builds its own and may change it freely.
// The generator is passed in and shared, so adding or moving a case changes the random graphs of
// those after it.
struct Case {
  const char* name;
  std::function<std::unique_ptr<Graph>(std::mt19937&)> make;
};

std::unique_ptr<Graph> tree(std::mt19937& r, unsigned n) {
  return test::treeFromParents(randomParents(n, r));
}

const std::vector<Case>& cases() {
  // The table is built once, on the first call, and the returned reference stays valid for the
  // rest of the run.
  static const std::vector<Case> all = {
      {"one node", [](std::mt19937& r) { return tree(r, 1); }},
      {"random tree", [](std::mt19937& r) { return tree(r, 3000); }},
      // Large enough for the values to be written on several threads.
      {"large random tree", [](std::mt19937& r) { return tree(r, 300000); }},
      {"path",
       [](std::mt19937&) {
         // Each node's parent is the one before it, and node 0 gets 0 - 1 = -1, which marks the
         // root. With 500 levels of one node each, this is the deepest tree for its size.
         std::vector<int> parents(500);
         for (int i = 0; i < 500; ++i) parents[i] = i - 1;
         return test::treeFromParents(parents);
       }},
      {"star",
       [](std::mt19937&) {
         // All entries start as children of node 0; its own entry must then become -1, or the node
         // would be its own parent.
         std::vector<int> parents(800, 0);
         parents[0] = -1;
         return test::treeFromParents(parents);
       }},
      {"forest of two",
       [](std::mt19937& r) {
         // Exactly one entry is -1 at this point. If it is entry 0, entry 1 is cleared, otherwise
         // entry 0 is, so the result always has two roots and never clears the same one again.
         std::vector<int> parents = randomParents(400, r);
         parents[(parents[0] == -1 ? 1 : 0)] = -1;  // a second root
         return test::treeFromParents(parents);
       }},
      {"a node with two parents",
       [](std::mt19937& r) {
         auto g = tree(r, 400);
         const node root = g->getSource();
         node leaf;
         // The chosen leaf must not be a child of the root already, or the new edge would only
         // double an existing one, which is another case. The test for indeg 1 comes before
         // firstOf, so the parent it gives is the only one. The last match wins.
         forEach(g->getNodes(), [&](node n) {
           if (g->outdeg(n) == 0 && g->indeg(n) == 1 && firstOf(g->getInNodes(n)) != root) leaf = n;
         });
         g->addEdge(root, leaf);
         return g;
       }},
      {"a cycle apart",
       [](std::mt19937& r) {
         auto g = tree(r, 300);
         std::vector<node> ring;
         // Every node of the ring has one parent, so the root stays the only source. The counts
         // fit a tree as well: 300 + 5 nodes and 299 + 5 edges, 305 against 304. Only a check that
         // all nodes are reached from the root can tell that this is no tree.
         g->addNodes(5, &ring);
         for (int i = 0; i < 5; ++i) g->addEdge(ring[i], ring[(i + 1) % 5]);
         return g;
       }},
      {"a self-loop",
       [](std::mt19937& r) {
         auto g = tree(r, 300);
         node leaf;
         // The loop back to the leaf gives it a second incoming edge and makes it its own child,
         // so a walk down that trusts the graph to be a tree would not end there.
         forEach(g->getNodes(), [&](node n) {
           if (g->outdeg(n) == 0) leaf = n;
         });
         g->addEdge(leaf, leaf);
         return g;
       }},
      {"an edge twice",
       [](std::mt19937& r) {
         auto g = tree(r, 300);
         const node root = g->getSource();
         // The root's first child now has two incoming edges from one and the same parent. A pass
         // that counts distinct parents would still take this for a tree; there are 300 edges for
         // 300 nodes.
         g->addEdge(root, firstOf(g->getOutNodes(root)));
         return g;
       }},
      {"deleted leaves",
       [](std::mt19937& r) {
         auto g = tree(r, 2000);
         // The leaves are collected first and deleted afterwards, so that the graph does not
         // change under the running iterator. Removing leaves leaves a tree, but one whose ids
         // have gaps: arrays indexed by id can no longer be sized by the number of nodes.
         std::vector<node> leaves;
         forEach(g->getNodes(), [&](node n) {
           if (g->outdeg(n) == 0 && r() % 3 == 0) leaves.push_back(n);
         });
         for (node n : leaves) g->delNode(n);
         return g;
       }},
      {"empty", [](std::mt19937&) { return std::unique_ptr<Graph>(newGraph()); }},
  };
  return all;
}

TEST(TreeShape, EveryPassAnswersAsItsOwnSweepDoes) {
  // The seed is fixed, so a failing case comes up again on the next run.
  std::mt19937 random(20260102);
  for (const Case& c : cases()) {
    std::unique_ptr<Graph> g = c.make(random);
    // This must come before the layout: with no shape kept yet, these are the answers of the
    // sweeps. The same call further down finds a shape and has to give the same.
    const Answers swept = answers(*g);
    layOutAndKeep(*g);
    // A shape is expected for graphs that are not trees too; it then has to say so. The assertion
    // is fatal because the next line reads through the pointer.
    ASSERT_TRUE(g->keptShape()) << c.name;
    EXPECT_EQ(g->keptShape()->isTree(), swept.tree) << c.name;
    const Answers kept = answers(*g);
    EXPECT_TRUE(kept == swept) << c.name << ": tree " << kept.tree << "/" << swept.tree
                               << ", levels " << kept.levels << "/" << swept.levels << ", source "
                               << kept.source.id << "/" << swept.source.id;
  }
}

TEST(TreeShape, ASubGraphReadsItsOwnShapeAndLeavesTheRootsValues) {
  std::mt19937 random(7);
  std::unique_ptr<Graph> g = tree(random, 600);
  Graph* sub = g->addSubGraph("part");
  // The root's first child and everything below it: a tree of its own.
  const node top = firstOf(g->getOutNodes(g->getSource()));
  // A walk with a stack and no record of visited nodes. That is enough because g is a tree, so
  // each node is reached over its single incoming edge and pushed once.
  std::vector<node> pending{top};
  while (!pending.empty()) {
    const node n = pending.back();
    pending.pop_back();
    sub->addNode(n);
    forEach(g->getOutEdges(n), [&](edge e) {
      sub->addEdge(e);
      pending.push_back(g->target(e));
    });
  }
  const Answers swept = answers(*sub);
  // This property belongs to the root graph and is filled for all its nodes first. The later run
  // through the sub-graph writes into the same property, which is how a write outside the
  // sub-graph would become visible.
  DoubleProperty* depth = g->getProperty<DoubleProperty>(names::DEPTH);
  std::string error;
  ASSERT_TRUE(g->applyPropertyAlgorithm("Depth", depth, error));
  const double rootDepth = depth->getNodeValue(g->getSource());
  layOutAndKeep(*sub);
  EXPECT_TRUE(answers(*sub) == swept);
  ASSERT_TRUE(sub->applyPropertyAlgorithm("Depth", depth, error));
  EXPECT_EQ(depth->getNodeValue(g->getSource()), rootDepth) << "not a node of the sub-graph";
  // A shape is kept by the graph it was laid out for, so keeping one on a sub-graph must not make
  // its parent graph answer from it.
  EXPECT_FALSE(g->keptShape()) << "the root keeps none of its own";
}

TEST(TreeShape, AChangeOfStructureDropsTheShape) {
  using Change = std::function<void(Graph&)>;
  // Each entry alters the structure by a different call, since every one of them has to drop the
  // shape by itself.
  const std::pair<const char*, Change> changes[] = {
      {"a node added", [](Graph& g) { g.addNode(); }},
      {"nodes added in bulk", [](Graph& g) { g.addNodes(3); }},
      {"an edge added", [](Graph& g) { g.addEdge(g.getSource(), g.getSource()); }},
      {"a leaf deleted",
       [](Graph& g) {
         node leaf;
         forEach(g.getNodes(), [&](node n) {
           if (g.outdeg(n) == 0) leaf = n;
         });
         g.delNode(leaf);
       }},
      {"an edge deleted", [](Graph& g) { g.delEdge(g.getOneEdge()); }},
  };
  std::mt19937 random(3);
  for (const auto& [name, change] : changes) {
    // A fresh tree for each change: the previous one has already lost its shape and could not show
    // whether the next change drops it.
    std::unique_ptr<Graph> g = tree(random, 200);
    layOutAndKeep(*g);
    change(*g);
    EXPECT_FALSE(g->keptShape()) << name;
    // These answers are taken right after the change. Clearing the shape by hand below forces the
    // sweeps, so a leftover of the old shape would make the two differ.
    const Answers after = answers(*g);
    g->keepShape(nullptr);
    EXPECT_TRUE(answers(*g) == after) << name;
  }
  // While observers are held a change may still be queued: nothing is read.
  std::unique_ptr<Graph> g = tree(random, 200);
  layOutAndKeep(*g);
  // Holding observers hides the shape but does not throw it away: the same shape is given again
  // after the release, because nothing was changed in between.
  Observable::holdObservers();
  EXPECT_FALSE(g->keptShape());
  Observable::unholdObservers();
  EXPECT_TRUE(g->keptShape());
  // A property added or a value set changes no level.
  g->getProperty<DoubleProperty>("weight")->setNodeValue(g->getSource(), 2);
  EXPECT_TRUE(g->keptShape());
}

// --- The subtree boxes --------------------------------------------------------

// Every node's box from the extents against computeBoundingBox of its subtree.
int wrongBoxes(Graph& g, SubtreeExtents& extents) {
  auto* layout = g.getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = g.getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* rotation = g.getProperty<DoubleProperty>(names::VIEW_ROTATION);
  int wrong = 0;
  forEach(g.getNodes(), [&](node n) {
    // Each subtree is walked in full, so the work is the sum of all subtree sizes. Random trees
    // are shallow enough for that, but a path of 300,000 nodes would take about 45 billion visits.
    const BoundingBox walked = computeBoundingBox(new VectorIterator<node>(nodesBelow(g, n)),
                                                  nullptr, layout, size, rotation);
    const BoundingBox got = extents.box(n, layout, size, rotation);
    // The order inside the condition matters: wrong is raised only when the boxes differ, and only
    // the first three differences are printed, while the count returned covers all of them.
    if (!(walked.min == got.min && walked.max == got.max) && ++wrong <= 3)
      ADD_FAILURE() << "node " << n.id << ": (" << got.min.x << "," << got.min.y << "," << got.min.z
                    << ")-(" << got.max.x << "," << got.max.y << "," << got.max.z
                    << "), the walk gives (" << walked.min.x << "," << walked.min.y << ","
                    << walked.min.z << ")-(" << walked.max.x << "," << walked.max.y << ","
                    << walked.max.z << ")";
  });
  return wrong;
}

TEST(TreeShape, SubtreeBoxesAreThoseOfTheWalkForEveryDrawing) {
  using Drawing = std::function<void(Graph&, std::mt19937&)>;
  const std::pair<const char*, Drawing> drawings[] = {
      {"default sizes", [](Graph&, std::mt19937&) {}},
      {"one size for all",
       [](Graph& g, std::mt19937&) {
         g.getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(3.5f, 0.25f, 2));
       }},
      {"one rotation for all",
       [](Graph& g, std::mt19937&) {
         g.getProperty<DoubleProperty>(names::VIEW_ROTATION)->setAllNodeValue(33);
       }},
      {"sizes and rotations of their own",
       [](Graph& g, std::mt19937& r) {
         auto* size = g.getProperty<SizeProperty>(names::VIEW_SIZE);
         auto* rotation = g.getProperty<DoubleProperty>(names::VIEW_ROTATION);
         forEach(g.getNodes(), [&](node n) {
           // The widths run from 0.1 to 4.975, as r() % 40 / 8.f is at most 39 / 8, the heights
           // from 0.1 to 8.1, and the depths are 0, 1 or 2. Nodes so unlike each other show a box
           // that was made with another node's size.
           size->setNodeValue(n, Size(0.1f + r() % 40 / 8.f, 0.1f + r() % 9, float(r() % 3)));
           if (r() % 4 == 0) rotation->setNodeValue(n, double(r() % 360));
         });
       }},
  };
  std::mt19937 random(11);
  for (const auto& [name, draw] : drawings) {
    for (unsigned count : {1u, 2u, 2500u, 300000u}) {
      // Many nodes, whose boxes are written on several threads, once.
      if (count > 2500 && std::string(name) != "default sizes") continue;
      std::unique_ptr<Graph> g = tree(random, count);
      // Sizes and rotations are set before the layout is kept, because the boxes are made from
      // them there.
      draw(*g, random);
      layOutAndKeep(*g);
      auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
      auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
      auto* rotation = g->getProperty<DoubleProperty>(names::VIEW_ROTATION);
      // Without this check the comparison below could pass by the extents' own pass alone and say
      // nothing about the kept boxes.
      ASSERT_TRUE(g->keptShape()->hasExtents(layout, size, rotation)) << name;
      // One object serves both comparisons on purpose: it has answered from the kept boxes when
      // the node moves, and must then notice that they no longer hold.
      SubtreeExtents extents(g.get());
      EXPECT_EQ(wrongBoxes(*g, extents), 0) << name << ", " << count << " nodes";
      // A node moved: the kept boxes no longer hold, the extents' own pass does.
      const node moved = g->getSource();
      // The root lies in no subtree but its own, so only its box changes. The step has a z part
      // too, although the layout put every node at z = 0.
      layout->setNodeValue(moved, layout->getNodeValue(moved) + Coord(1000, -50, 3));
      EXPECT_FALSE(g->keptShape()->hasExtents(layout, size, rotation)) << name;
      EXPECT_TRUE(g->keptShape()->isTree()) << "the levels stay";
      EXPECT_EQ(wrongBoxes(*g, extents), 0) << name << ", moved";
    }
  }
}

TEST(TreeShape, BoxesAreKeptForTheirPropertiesOnly) {
  std::mt19937 random(5);
  std::unique_ptr<Graph> g = tree(random, 100);
  layOutAndKeep(*g);
  auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* rotation = g->getProperty<DoubleProperty>(names::VIEW_ROTATION);
  // Holding a reference of its own lets the test ask this very shape throughout, whatever the
  // graph does with its copy.
  const std::shared_ptr<const TreeShape> shape = g->keptShape();
  EXPECT_TRUE(shape->hasExtents(layout, size, rotation));
  EXPECT_FALSE(shape->hasExtents(layout, nullptr, rotation));
  EXPECT_FALSE(shape->hasExtents(nullptr, size, rotation));
  // The same kind of property on the same graph is still another property, so the boxes must not
  // be given for it.
  LayoutProperty other(g.get());
  EXPECT_FALSE(shape->hasExtents(&other, size, rotation));
  // Deleting a property the boxes were drawn with drops them.
  g->delLocalProperty(names::VIEW_ROTATION);
  EXPECT_FALSE(shape->hasExtents(layout, size, rotation));
  EXPECT_TRUE(g->keptShape());
}

// --- The layout's side of it --------------------------------------------------

// Cancels at the k-th question, and records the steps it was asked at.
class CancellingProgress : public PluginProgress {
 public:
  explicit CancellingProgress(int cancelAt) : cancelAt(cancelAt) {}
  ProgressState progress(unsigned long step, unsigned long maxStep) override {
    steps.push_back(step);
    total = maxStep;
    // The question is recorded before this comparison, so questions count from 1 and cancelAt = 1
    // stops at the very first. A value of -1 never matches and lets the layout run through.
    if (static_cast<int>(steps.size()) == cancelAt) cancel();
    return state();
  }
  int cancelAt;
  std::vector<unsigned long> steps;
  unsigned long total = 0;
};

TEST(TidyTreeLayoutProgress, ItIsAskedOftenAndAStopLeavesNothingLaidOut) {
  const unsigned n = 400000;
  std::vector<int> parents(n);
  // A path again, here 400,000 levels deep, so a pass that called itself once per level would risk
  // running out of stack.
  for (unsigned i = 0; i < n; ++i) parents[i] = static_cast<int>(i) - 1;
  std::unique_ptr<Graph> g = test::treeFromParents(parents);

  CancellingProgress never(-1);
  TidyTreeLayout whole;
  whole.setProgress(&never);
  ASSERT_TRUE(whole.setGraph(g.get()));
  ASSERT_TRUE(whole.compute());
  // No long stretch without a question: a stop is seen within 65,536 nodes
  // of any pass.
  ASSERT_GE(never.steps.size(), 4u * n / 65536);
  // The steps run over four times the number of nodes: 1,600,000 in all, which at 65,536 nodes a
  // question makes at least 24 questions.
  EXPECT_EQ(never.total, 4ul * n);
  // The steps are unsigned, so one that went backwards would wrap to a huge difference and fail
  // here too.
  for (size_t i = 1; i < never.steps.size(); ++i)
    EXPECT_LE(never.steps[i] - never.steps[i - 1], 65536ul) << i;
  // The stretch after the last question is bounded as well: it has to be asked at step 1,534,464
  // or later. Adding on the left avoids an unsigned subtraction.
  EXPECT_GE(never.steps.back() + 65536, 4ul * n);

  const size_t questions = never.steps.size();
  // The stops cover the first question, an early one, the middle and the very last, where nearly
  // all work is done and the result must still be given up.
  for (int cancelAt : {1, 3, static_cast<int>(questions / 2), static_cast<int>(questions)}) {
    CancellingProgress stop(cancelAt);
    TidyTreeLayout layout;
    layout.setProgress(&stop);
    // A stop may already end setGraph, in which case compute is not called at all.
    const bool laidOut = layout.setGraph(g.get()) && layout.compute();
    EXPECT_FALSE(laidOut) << cancelAt;
    EXPECT_EQ(stop.steps.size(), static_cast<size_t>(cancelAt)) << "stopped at once";
    EXPECT_EQ(layout.xOf(n - 1), 0.0) << "nothing laid out";
    // The same object lays out again once asked without a stop.
    layout.setProgress(nullptr);
    ASSERT_TRUE(layout.setGraph(g.get()));
    ASSERT_TRUE(layout.compute());
    EXPECT_EQ(layout.xOf(n - 1), whole.xOf(n - 1));
    EXPECT_EQ(layout.depthOf(n - 1), n - 1);
  }
}

TEST(TidyTreeLayoutProgress, TheLayoutKnowsWhetherItLaidOutOneTree) {
  std::mt19937 random(9);
  for (const Case& c : cases()) {
    std::unique_ptr<Graph> g = c.make(random);
    TidyTreeLayout layout;
    // The result is ignored since a graph may be refused here. What counts is that isTree()
    // answers without compute() having run.
    layout.setGraph(g.get());
    EXPECT_EQ(layout.isTree(), TreeTest::isTree(g.get())) << c.name;
  }
  TidyTreeLayout table;
  // Entry i is the parent of node i, and INVALID_ID marks a root: node 0 has the children 1 and 2,
  // and node 3 hangs below 1.
  table.setParents({node::INVALID_ID, 0, 0, 1});
  EXPECT_TRUE(table.isTree());
  table.setParents({node::INVALID_ID, 0, node::INVALID_ID});
  EXPECT_FALSE(table.isTree()) << "two roots";
  // Each node is the other's parent, so there is no root to start from.
  table.setParents({1, 0});
  EXPECT_FALSE(table.isTree()) << "a cycle";
}

}  // namespace
}  // namespace vornis
