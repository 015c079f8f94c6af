/*
 * Runs the tree test, the depth, level and reachability algorithms and the bounding box on a path
 * of a million nodes, in a thread with a small stack, so that recursion along the path would
 * overflow it. The thread fills an Outcome, and the test checks it after joining.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/TreeTest.h>

using namespace vornis;

namespace {

constexpr unsigned int LENGTH = 1000000;

// The defaults are all failing values: -1 differs even from the 0 expected for lastDepth, so a
// result that was not written cannot pass.
struct Outcome {
  bool tree = false, depthOk = false, levelOk = false, reachOk = false;
  double maxDepth = -1, maxLevel = -1, lastLevel = -1, lastDepth = -1;
  bool reachedLast = false;
  BoundingBox box;
};

// Everything that walks the whole path, run on a small stack.
void* walkPath(void* arg) {
  auto* out = static_cast<Outcome*>(arg);
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(LENGTH, &nodes);
  std::vector<std::pair<node, node>> ends;
  ends.reserve(LENGTH);
  // Starts at 1 because each edge joins a node to the one before it: 999,999 edges in all.
  for (unsigned int i = 1; i < LENGTH; ++i) ends.push_back({nodes[i - 1], nodes[i]});
  g->addEdges(ends);
  out->tree = TreeTest::isTree(g.get());
  DoubleProperty depth(g.get()), level(g.get());
  std::string err;
  out->depthOk = g->applyPropertyAlgorithm(names::DEPTH_ALGORITHM, &depth, err);
  out->levelOk = g->applyPropertyAlgorithm(names::DAG_LEVEL_ALGORITHM, &level, err);
  out->maxDepth = depth.getNodeMax(g.get());
  out->maxLevel = level.getNodeMax(g.get());
  out->lastLevel = level.getNodeValue(nodes.back());
  out->lastDepth = depth.getNodeValue(nodes.back());
  BooleanProperty start(g.get()), reached(g.get());
  start.setNodeValue(nodes[0], true);
  DataSet ds;
  // The last node is 999,999 steps from the start, just within this distance.
  ds.set(names::DISTANCE_PARAMETER, LENGTH);
  ds.set(names::DIRECTION_PARAMETER, 0);
  ds.set(names::STARTING_NODES_PARAMETER, &start);
  out->reachOk =
      g->applyPropertyAlgorithm(names::REACHABLE_SUB_GRAPH_ALGORITHM, &reached, err, nullptr, &ds);
  out->reachedLast = reached.getNodeValue(nodes.back());
  LayoutProperty layout(g.get());
  SizeProperty size(g.get());
  // A float holds whole numbers exactly up to 2^24, so these positions are not rounded.
  for (unsigned int i = 0; i < LENGTH; ++i) layout.setNodeValue(nodes[i], Coord(float(i), 0, 0));
  out->box = computeBoundingBox(g.get(), &layout, &size, nullptr);
  return nullptr;
}

TEST(DeepGraph, MillionNodePathOnAOneMebibyteStack) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 1 << 20 is 1,048,576 bytes, about one byte per node, far less than a call frame for each would
  // take.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
  pthread_t thread;
  Outcome out;
  ASSERT_EQ(pthread_create(&thread, &attr, walkPath, &out), 0);
  // Joining must come before the checks: the thread writes into out, which lives on this
  // function's stack.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(out.tree);
  EXPECT_TRUE(out.depthOk);
  EXPECT_TRUE(out.levelOk);
  EXPECT_TRUE(out.reachOk);
  EXPECT_EQ(out.maxDepth, LENGTH - 1);
  EXPECT_EQ(out.lastDepth, 0);
  EXPECT_EQ(out.maxLevel, LENGTH - 1);
  EXPECT_EQ(out.lastLevel, LENGTH - 1);
  EXPECT_TRUE(out.reachedLast);
  ASSERT_TRUE(out.box.isValid());
  // The box reaches half a node width beyond the end centres at 0 and 999,999, with the default
  // width of 1.
  EXPECT_FLOAT_EQ(out.box.min.x, -0.5f);
  EXPECT_FLOAT_EQ(out.box.max.x, LENGTH - 1 + 0.5f);
}

}  // namespace
