// Picking runs on the CPU: these tests have no GL context at all.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <memory>

using namespace vornis;

namespace {

constexpr int width = 800, height = 600;

// A root with two children; the camera shows world x and y in [-20, 20] x [-15, 15].
struct PickFixture : ::testing::Test {
  std::unique_ptr<Graph> graph{newGraph()};
  node root, left, right;
  edge toLeft, toRight;
  Camera camera{nullptr, true};

  void SetUp() override {
    root = graph->addNode();
    left = graph->addNode();
    right = graph->addNode();
    toLeft = graph->addEdge(root, left);
    toRight = graph->addEdge(root, right);
    auto* layout = graph->getProperty<LayoutProperty>("viewLayout");
    layout->setNodeValue(root, Coord(0, 10));
    layout->setNodeValue(left, Coord(-10, -10));
    layout->setNodeValue(right, Coord(10, -10));
    graph->getProperty<SizeProperty>("viewSize")->setAllNodeValue(Size(4, 4, 1));
    camera.setViewport(Viewport(0, 0, width, height));
    camera.setSceneRadius(15.0);  // 600 pixels for 30 units: 20 pixels a unit
  }

  // Widget coordinates (y from the top) of a world point.
  void widgetPoint(const Coord& world, int& x, int& y) const {
    Coord window = camera.worldTo2DViewport(world);
    x = int(window.x);
    y = height - 1 - int(window.y);
  }

  bool pickAt(GlGraphComposite& composite, const Coord& world, SelectedEntity& result,
              bool nodes = true, bool edges = true) const {
    int x, y;
    widgetPoint(world, x, y);
    return composite.pickNodesEdges(camera, x, y, nodes, edges, result);
  }
};

}  // namespace

TEST_F(PickFixture, NodeEdgeAndEmptySpace) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(-10, -10), hit));
  EXPECT_EQ(hit.getEntityType(), SelectedEntity::NODE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), left.id);
  EXPECT_EQ(hit.getComplexEntity(), &composite);
  // Inside the node's box, away from its centre.
  ASSERT_TRUE(pickAt(composite, Coord(11.8f, -8.2f), hit));
  EXPECT_EQ(hit.getNode(), right);

  // Half way along the edge to the right child, outside both nodes.
  ASSERT_TRUE(pickAt(composite, Coord(5, 0), hit));
  EXPECT_EQ(hit.getEntityType(), SelectedEntity::EDGE_SELECTED);
  EXPECT_EQ(hit.getEdge(), toRight);
  // Two pixels (0.1 units) off the line still hits; a unit off does not.
  ASSERT_TRUE(pickAt(composite, Coord(-5.f, 0.1f), hit));
  EXPECT_EQ(hit.getEdge(), toLeft);

  SelectedEntity untouched(SelectedEntity::NODE_SELECTED, 42, nullptr);
  EXPECT_FALSE(pickAt(composite, Coord(-5.f, 1.f), untouched));
  EXPECT_FALSE(pickAt(composite, Coord(0, -10), untouched));
  EXPECT_EQ(untouched.getComplexEntityId(), 42u);
}

TEST_F(PickFixture, FlagsLimitWhatIsPicked) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  EXPECT_FALSE(pickAt(composite, Coord(-10, -10), hit, false, false));
  EXPECT_FALSE(pickAt(composite, Coord(5, 0), hit, true, false));
  EXPECT_FALSE(pickAt(composite, Coord(0, 11.5f), hit, false, true));  // in the root, off the edges
  EXPECT_TRUE(pickAt(composite, Coord(0, 11.5f), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(5, 0), hit, false, true));
  EXPECT_EQ(hit.getEdge(), toRight);
}

TEST_F(PickFixture, TopmostOfOverlappingNodesWins) {
  // A fourth node drawn after the others, over the right child.
  node over = graph->addNode();
  graph->getProperty<LayoutProperty>("viewLayout")->setNodeValue(over, Coord(11, -10));
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(10.5f, -10), hit));  // inside both
  EXPECT_EQ(hit.getNode(), over);
  ASSERT_TRUE(pickAt(composite, Coord(8.5f, -10), hit));  // inside the right child only
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, NodeOverEdgeIsPickedFirst) {
  // The edge from the root ends at the node's centre: the node wins there.
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(9.75f, -9.5f), hit));
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, RotatedNodeIsPickedByItsTurnedBox) {
  graph->getProperty<SizeProperty>("viewSize")->setNodeValue(right, Size(8, 1, 1));
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(13.5f, -10), hit, true, false));
  graph->getProperty<DoubleProperty>("viewRotation")->setNodeValue(right, 90.0);
  EXPECT_FALSE(pickAt(composite, Coord(13.5f, -10), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(10, -6.5f), hit, true, false));
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, PickFollowsChangesWithoutAFrame) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(-10, -10), hit));
  graph->getProperty<LayoutProperty>("viewLayout")->setNodeValue(left, Coord(-15, 5));
  EXPECT_FALSE(pickAt(composite, Coord(-10, -10), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(-15, 5), hit));
  EXPECT_EQ(hit.getNode(), left);
  graph->delNode(left);
  EXPECT_FALSE(pickAt(composite, Coord(-15, 5), hit));
}

TEST_F(PickFixture, CompositeWithoutGraphPicksNothing) {
  GlGraphComposite composite(nullptr);
  SelectedEntity hit;
  EXPECT_FALSE(pickAt(composite, Coord(0, 10), hit));
  EXPECT_FALSE(composite.getBoundingBox().isValid());
}

TEST_F(PickFixture, GraphDestroyedBeforeTheComposite) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(0, 10), hit));
  graph.reset();
  EXPECT_EQ(composite.getGraph(), nullptr);
  EXPECT_FALSE(pickAt(composite, Coord(0, 10), hit));
}

TEST_F(PickFixture, BoundingBoxCoversNodeBoxes) {
  GlGraphComposite composite(graph.get());
  BoundingBox box = composite.getBoundingBox();
  EXPECT_EQ(box.min, Coord(-12, -12));
  EXPECT_EQ(box.max, Coord(12, 12));
}
