// A composite drawing colours copied from another property, as a hover
// highlight does: re-copying and marking one element patches the arrays
// instead of rebuilding them.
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
#include <vornis/Observable.h>
#include <memory>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 400, HEIGHT = 300;
const Color red(255, 0, 0), green(0, 200, 0);

// The GL context is declared before the graph and the scene, so it is built before them and
// destroyed after them.
struct CopiedColors : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;
  GlScene scene;

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    // A root and four children on a row below it.
    nodes.push_back(graph->addNode());
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    layout->setNodeValue(nodes[0], Coord(0, 5));
    for (int i = 0; i < 4; ++i) {
      nodes.push_back(graph->addNode());
      // The children sit at x = -6, -2, 2 and 6, so nodes[1] to nodes[4] run from left to right.
      layout->setNodeValue(nodes.back(), Coord(-6 + 4 * i, -5));
      graph->addEdge(nodes[0], nodes.back());
    }
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(red);
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)
        ->getCamera()
        .fitBox(BoundingBox(Coord(-10, -10), Coord(10, 10)));
  }
  // The composite is in the scene only while it is drawn: it belongs to the test body, and the
  // scene outlives it. at() looks at the pixels read at the end, so it needs a render first.
  void render(GlGraphComposite& composite) {
    GlLayer* main = scene.getLayer(names::MAIN_LAYER);
    main->addGlEntity(&composite, names::GRAPH_ENTITY);
    scene.draw();
    main->deleteGlEntity(names::GRAPH_ENTITY);
    gl.read();
  }
  Color at(const Coord& world) const {
    Coord w = scene.getLayer(names::MAIN_LAYER)->getCamera().worldTo2DViewport(world);
    return gl.pixel(int(w.x), int(w.y));
  }
  // The renderer must be a GlVertexArrayGraphRenderer, as the cast gives null for any other type.
  static unsigned int builds(const GlGraphComposite& composite) {
    return dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer())->getBuildCount();
  }
};

}  // namespace

TEST_F(CopiedColors, HighlightByRecopyPatchesOnlyTheChangedElements) {
  GlGraphComposite composite(graph.get());
  ColorProperty* original = composite.getInputData()->getElementColor();
  ColorProperty own(graph.get());
  own.setAllNodeValue(original->getNodeDefaultValue());
  own.setAllEdgeValue(original->getEdgeDefaultValue());
  own = *original;
  composite.getInputData()->setElementColor(&own);
  render(composite);
  // The first drawing accounts for this one build; the later checks expect the count to stay
  // there.
  ASSERT_EQ(builds(composite), 1u);
  EXPECT_TRUE(near(at(Coord(-6, -5)), red));

  // Each hover: the original colours again, then the hovered child marked.
  const Coord childAt[] = {Coord(-6, -5), Coord(-2, -5), Coord(2, -5)};
  for (int k = 0; k < 3; ++k) {
    // The copy, which wipes the previous mark, and the new mark are made under one hold, released
    // before drawing.
    Observable::holdObservers();
    own = *original;
    own.setNodeValue(nodes[1 + k], green);
    Observable::unholdObservers();
    render(composite);
    EXPECT_EQ(builds(composite), 1u) << "hover " << k;
    // Checking all three children also shows the old mark gone: at k = 1, child 0 must be red
    // again.
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(near(at(childAt[i]), i == k ? green : red)) << "hover " << k << " child " << i;
  }
  // A change of the original shows at the next copy, still without a rebuild.
  original->setNodeValue(nodes[4], green);
  // This copy is made without a hold, and own still carries the last hover's mark on nodes[3].
  own = *original;
  render(composite);
  EXPECT_EQ(builds(composite), 1u);
  EXPECT_TRUE(near(at(Coord(6, -5)), green));
  // nodes[3], green since the last hover, has its original colour back.
  EXPECT_TRUE(near(at(Coord(2, -5)), red));
}
