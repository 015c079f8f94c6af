// A graph of a few elements of a big tree, their ids spread over its whole
// id range (as a re-centring's display graph shows a node and its
// children): its edges are drawn, a highlight is patched in and seen, and
// picks give the tree's ids. Read back from an offscreen framebuffer.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <memory>
#include <vector>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr unsigned int TREE = 200000;
const Color white(255, 255, 255), red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);

struct SparseIds : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  std::unique_ptr<Graph> graph{newGraph()};
  Graph* shown = nullptr;  // the centre and its children
  node centre;
  std::vector<node> children;
  std::vector<edge> edges;
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    graph->addNodes(TREE);
    // The centre near the top of the id range, its eight children spread
    // over all of it (every 25,000th id), far more ids than elements.
    centre = node(TREE - 7);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    layout->setNodeValue(centre, Coord(0, 10, 0));
    for (unsigned int i = 0; i < 8; ++i) {
      const node child(3 + 25000 * i);
      children.push_back(child);
      edges.push_back(graph->addEdge(centre, child));
      layout->setNodeValue(child, Coord(-35.f + 10.f * i, -10, 0));
    }
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(4, 4, 1));
    auto* colours = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
    colours->setAllNodeValue(red);
    colours->setAllEdgeValue(blue);
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(red);
    shown = graph->addSubGraph();
    shown->addNode(centre);
    for (node c : children) shown->addNode(c);
    for (edge e : edges) shown->addEdge(e);
    composite = std::make_unique<GlGraphComposite>(shown);
    composite->getRenderingParametersPointer()->setViewNodeLabel(false);
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
    scene.centerScene();
  }
  void TearDown() override {
    scene.getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY);
  }
  Camera& camera() { return scene.getLayer(names::MAIN_LAYER)->getCamera(); }
  Color at(const Coord& world) {
    const Coord w = camera().worldTo2DViewport(world);
    return gl.pixel(int(w.x), int(w.y));
  }
  bool around(const Coord& world, const Color& colour, int radius) {
    const Coord w = camera().worldTo2DViewport(world);
    for (int dx = -radius; dx <= radius; ++dx)
      for (int dy = -radius; dy <= radius; ++dy)
        if (near(gl.pixel(int(w.x) + dx, int(w.y) + dy), colour, 8)) return true;
    return false;
  }
  GlVertexArrayGraphRenderer& renderer() {
    return *dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  }
};

TEST_F(SparseIds, EdgesHighlightsAndPicksUseTheTreesIds) {
  scene.draw();
  gl.read();
  ASSERT_EQ(renderer().getNodeCount(), 9u);
  ASSERT_EQ(renderer().getEdgeCount(), 8u);
  // A few words a node, not the tree's 200,000 ids.
  EXPECT_LT(renderer().memoryBytes(), 2048u);
  for (unsigned int i = 0; i < 8; ++i) {
    const Coord child(-35.f + 10.f * i, -10, 0), middle(child.x / 2.f, 0, 0);
    EXPECT_TRUE(near(at(child), red)) << i;
    EXPECT_TRUE(around(middle, blue, 2)) << "the edge to child " << i;
  }
  // The fifth child's border turns green: patched in, not rebuilt.
  const unsigned int builds = renderer().getBuildCount();
  graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setNodeValue(children[4], green);
  scene.draw();
  gl.read();
  EXPECT_EQ(renderer().getBuildCount(), builds);
  EXPECT_TRUE(around(Coord(5.f - 2.f, -10, 0), green, 2)) << "the highlighted border";
  EXPECT_FALSE(around(Coord(-5.f - 2.f, -10, 0), green, 2)) << "its neighbour's";
  // Picks name the tree's ids.
  for (unsigned int i : {0u, 4u, 7u}) {
    const Coord w = camera().worldTo2DViewport(Coord(-35.f + 10.f * i, -10, 0));
    SelectedEntity hit;
    ASSERT_TRUE(
        composite->pickNodesEdges(camera(), int(w.x), HEIGHT - 1 - int(w.y), true, true, hit));
    EXPECT_EQ(hit.getEntityType(), SelectedEntity::NODE_SELECTED);
    EXPECT_EQ(hit.getComplexEntityId(), children[i].id);
  }
  const Coord w = camera().worldTo2DViewport(Coord(-15.f / 2.f, 0, 0));
  SelectedEntity hit;
  ASSERT_TRUE(
      composite->pickNodesEdges(camera(), int(w.x), HEIGHT - 1 - int(w.y), false, true, hit));
  EXPECT_EQ(hit.getComplexEntityId(), edges[2].id);
}

}  // namespace
