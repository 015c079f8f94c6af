// A small tree rendered through the scene, read back and probed at the
// pixels the camera computes.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <memory>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
const Color white(255, 255, 255), red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0);

struct TreeRender : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  std::unique_ptr<Graph> graph{newGraph()};
  node root, left, right;
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    root = graph->addNode();
    left = graph->addNode();
    right = graph->addNode();
    graph->addEdge(root, left);
    graph->addEdge(root, right);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    layout->setNodeValue(root, Coord(0, 10));
    layout->setNodeValue(left, Coord(-10, -10));
    layout->setNodeValue(right, Coord(10, -10));
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(4, 4, 1));
    auto* colors = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
    colors->setAllNodeValue(red);
    colors->setAllEdgeValue(green);
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(blue);
    composite = std::make_unique<GlGraphComposite>(graph.get());
    composite->getRenderingParametersPointer()->setViewNodeLabel(false);
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
    scene.centerScene();
  }

  void TearDown() override {
    scene.getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY);
  }

  void render() {
    scene.draw();
    gl.read();
  }

  Coord window(const Coord& world) const {
    return scene.getLayer(names::MAIN_LAYER)->getCamera().worldTo2DViewport(world);
  }
  Color at(const Coord& world) const {
    Coord w = window(world);
    return gl.pixel(int(w.x), int(w.y));
  }
  // Whether some pixel within radius of the world point has the colour.
  bool around(const Coord& world, const Color& color, int radius = 1) const {
    Coord w = window(world);
    for (int dx = -radius; dx <= radius; ++dx)
      for (int dy = -radius; dy <= radius; ++dy)
        if (near(gl.pixel(int(w.x) + dx, int(w.y) + dy), color, 8)) return true;
    return false;
  }
};

}  // namespace

TEST_F(TreeRender, NodeFillBorderAndEdgePixels) {
  render();
  for (node n : {root, left, right}) {
    Coord c = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n);
    EXPECT_TRUE(near(at(c + Coord(0.5f, 0.5f)), red)) << at(c);
    // Border on the right side of the box (x + 2), fill just inside it.
    EXPECT_TRUE(around(c + Coord(2.f, 0.f), blue)) << at(c + Coord(2.f, 0.f));
    EXPECT_TRUE(near(at(c + Coord(1.5f, 0.f)), red));
    EXPECT_TRUE(near(at(c + Coord(2.5f, 0.f)), white));
  }
  // Half way along the edge to the right child.
  EXPECT_TRUE(around(Coord(5, 0), green)) << at(Coord(5, 0));
  EXPECT_TRUE(near(at(Coord(0, 0)), white));
  EXPECT_TRUE(near(at(Coord(0, -10)), white));
}

TEST_F(TreeRender, DisplaySwitchesNeedNoRebuild) {
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  ASSERT_NE(renderer, nullptr);
  render();
  unsigned int builds = renderer->getBuildCount();
  composite->getRenderingParametersPointer()->setDisplayEdges(false);
  render();
  EXPECT_FALSE(around(Coord(5, 0), green));
  EXPECT_TRUE(near(at(Coord(-10, -10)), red));
  GlGraphRenderingParameters parameters = composite->getRenderingParameters();
  parameters.setDisplayNodes(false);
  parameters.setDisplayEdges(true);
  composite->setRenderingParameters(parameters);
  render();
  EXPECT_TRUE(near(at(Coord(-10.5f, -10.5f)), white));
  EXPECT_TRUE(around(Coord(5, 0), green));
  EXPECT_EQ(renderer->getBuildCount(), builds);
}

TEST_F(TreeRender, TransparentFillShowsTheEdgeUnderIt) {
  render();
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  unsigned int builds = renderer->getBuildCount();
  // As the hover highlight does: a fully transparent fill and a green border.
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setNodeValue(right, Color(0, 0, 0, 0));
  graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)
      ->setNodeValue(right, Color(0, 255, 0));
  render();
  EXPECT_EQ(renderer->getBuildCount(), builds);  // patched in place
  EXPECT_TRUE(near(at(Coord(10.5f, -8.5f)), white));
  EXPECT_TRUE(around(Coord(12, -10), Color(0, 255, 0)));
  EXPECT_TRUE(around(Coord(9.5f, -9), green, 2));  // the edge runs into the node's centre
  // An edge colour too.
  edge toRight = graph->existEdge(root, right);
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setEdgeValue(toRight, blue);
  render();
  EXPECT_EQ(renderer->getBuildCount(), builds);
  EXPECT_TRUE(around(Coord(5, 0), blue));
  EXPECT_FALSE(around(Coord(5, 0), green));
  EXPECT_TRUE(around(Coord(-5, 0), green));
}

TEST_F(TreeRender, LabelsOnlyWhereNodesAreLargeEnough) {
  auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  labels->setNodeValue(root, "root");
  labels->setNodeValue(left, "left");
  composite->getRenderingParametersPointer()->setViewNodeLabel(true);
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  render();
  EXPECT_EQ(renderer->getLastLabelCount(), 2);  // the right child has no label
  // Some dark text pixels inside the root, none in the unlabelled right child.
  auto darkIn = [&](const Coord& centre) {
    int count = 0;
    for (float dx = -1.8f; dx <= 1.8f; dx += 0.05f)
      for (float dy = -1.8f; dy <= 1.8f; dy += 0.05f)
        if (at(centre + Coord(dx, dy)).r < 128) ++count;
    return count;
  };
  EXPECT_GT(darkIn(Coord(0, 10)), 10);
  EXPECT_EQ(darkIn(Coord(10, -10)), 0);

  // Zoomed far out, the nodes are a few pixels: with a minimum node height
  // for labels, none is offered at all.
  composite->getRenderingParametersPointer()->setMinLabelPixelHeight(10);
  scene.getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(0.05);
  render();
  EXPECT_EQ(renderer->getLastLabelCount(), 0);
  // And the cap holds.
  scene.getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(1.0);
  composite->getRenderingParametersPointer()->setMaxLabelsPerFrame(1);
  render();
  EXPECT_EQ(renderer->getLastLabelCount(), 1);
}

TEST_F(TreeRender, OverviewDrawsTinyNodesAsPointsInTheirFillColour) {
  // About a pixel per node: one point each, still where the node is.
  scene.getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(0.01);
  composite->getRenderingParametersPointer()->setDisplayEdges(false);
  render();
  for (node n : {root, left, right}) {
    Coord c = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n);
    EXPECT_TRUE(around(c, red, 1)) << n.id;
    EXPECT_FALSE(around(c, blue, 3)) << n.id;  // no border at that size
  }
  EXPECT_TRUE(near(at(Coord(0, -300)), white));
}

TEST_F(TreeRender, TurnedCameraDrawsAndPicksEveryNodeWhereItProjects) {
  // Up along +x: the view is turned a quarter, no longer axis-aligned.
  Camera& camera = scene.getLayer(names::MAIN_LAYER)->getCamera();
  camera.setUp(Coord(1, 0, 0));
  render();
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (node n : {root, left, right}) {
    Coord c = layout->getNodeValue(n);
    EXPECT_TRUE(around(c, red, 1)) << n.id;
    Coord w = window(c);
    SelectedEntity hit;
    ASSERT_TRUE(
        composite->pickNodesEdges(camera, int(w.x), HEIGHT - 1 - int(w.y), true, false, hit))
        << n.id;
    EXPECT_EQ(hit.getComplexEntityId(), n.id);
  }
  // The edge to the right child, half way, in its colour.
  EXPECT_TRUE(around(Coord(5, 0), green, 2));
}
