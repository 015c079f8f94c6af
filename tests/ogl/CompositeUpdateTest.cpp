// When the composite rebuilds its vertex arrays, and what a composite over
// a decorator shows after its elements left the decorated graph.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/GraphDecorator.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/VectorIterator.h>
#include <limits>
#include <memory>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 400, HEIGHT = 300;
const Color white(255, 255, 255), red(255, 0, 0), green(0, 200, 0);

// A decorator answering from node and edge lists taken once, as a
// neighbourhood view does: it keeps listing what its graph later loses.
class FrozenView : public GraphDecorator {
 public:
  FrozenView(Graph* graph, std::vector<node> nodes, std::vector<edge> edges)
      : GraphDecorator(graph), nodes(std::move(nodes)), edges(std::move(edges)) {}
  Iterator<node>* getNodes() const override { return new VectorIterator<node>(nodes); }
  Iterator<edge>* getEdges() const override { return new VectorIterator<edge>(edges); }
  unsigned int numberOfNodes() const override { return unsigned(nodes.size()); }
  unsigned int numberOfEdges() const override { return unsigned(edges.size()); }
  bool isElement(node n) const override {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
  }
  bool isElement(edge e) const override {
    return std::find(edges.begin(), edges.end(), e) != edges.end();
  }

 private:
  std::vector<node> nodes;
  std::vector<edge> edges;
};

struct CompositeUpdate : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;
  std::vector<edge> edges;
  GlScene scene;

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    // A root and four children on a row below it.
    nodes.push_back(graph->addNode());
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    layout->setNodeValue(nodes[0], Coord(0, 5));
    for (int i = 0; i < 4; ++i) {
      nodes.push_back(graph->addNode());
      layout->setNodeValue(nodes.back(), Coord(-6 + 4 * i, -5));
      edges.push_back(graph->addEdge(nodes[0], nodes.back()));
    }
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(red);
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    Camera& camera = scene.getLayer(names::MAIN_LAYER)->getCamera();
    camera.fitBox(BoundingBox(Coord(-10, -10), Coord(10, 10)));
  }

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
  static unsigned int builds(const GlGraphComposite& composite) {
    return dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer())->getBuildCount();
  }
};

}  // namespace

TEST_F(CompositeUpdate, ArraysAreRebuiltOnlyWhenTheGraphOrAnInputChanges) {
  GlGraphComposite composite(graph.get());
  render(composite);
  render(composite);
  EXPECT_EQ(builds(composite), 1u);

  // Neither attributes, nor other properties, nor parameters, nor the camera.
  graph->setAttribute(names::INTERACTOR_GRAPH_ATTRIBUTE, 7);
  graph->getProperty<ColorProperty>("unrelated")->setAllNodeValue(green);
  composite.getRenderingParametersPointer()->setDisplayEdges(false);
  scene.getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(1.5);
  render(composite);
  EXPECT_EQ(builds(composite), 1u);
  scene.getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(1.0);

  // One colour of one element: patched in place, no rebuild.
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setNodeValue(nodes[1], green);
  render(composite);
  EXPECT_EQ(builds(composite), 1u);
  EXPECT_TRUE(near(at(Coord(-6, -5)), green));
  // Positions and sizes rebuild; several changes between two frames cost one build.
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  layout->setNodeValue(nodes[2], Coord(-2, 0));
  graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setNodeValue(nodes[2], Size(2, 2, 1));
  render(composite);
  EXPECT_EQ(builds(composite), 2u);
  EXPECT_TRUE(near(at(Coord(-2, 0)), red));
  EXPECT_TRUE(near(at(Coord(-2, -5)), white));
  // So do all the values at once.
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(red);
  render(composite);
  EXPECT_EQ(builds(composite), 3u);
  EXPECT_TRUE(near(at(Coord(-6, -5)), red));
  // An element added.
  node extra = graph->addNode();
  layout->setNodeValue(extra, Coord(7, 7));
  render(composite);
  EXPECT_EQ(builds(composite), 4u);
  EXPECT_TRUE(near(at(Coord(7, 7)), red));
  // A colour patched between a change and the next build is not lost.
  layout->setNodeValue(extra, Coord(7, 2));
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setNodeValue(extra, green);
  render(composite);
  EXPECT_EQ(builds(composite), 5u);
  EXPECT_TRUE(near(at(Coord(7, 2)), green));
}

TEST_F(CompositeUpdate, ReplacedAndDestroyedInputPropertiesAreFollowed) {
  GlGraphComposite composite(graph.get());
  render(composite);
  // The overlay's way: a colour property of its own, a copy of the view's.
  auto own = std::make_unique<ColorProperty>(graph.get());
  *own = *composite.getInputData()->getElementColor();
  own->setNodeValue(nodes[3], green);
  composite.getInputData()->setElementColor(own.get());
  render(composite);
  EXPECT_EQ(builds(composite), 2u);
  EXPECT_TRUE(near(at(Coord(2, -5)), green));
  EXPECT_TRUE(near(at(Coord(-2, -5)), red));
  own->setNodeValue(nodes[4], green);  // the composite now listens to the new one
  render(composite);
  EXPECT_TRUE(near(at(Coord(6, -5)), green));
  // Destroyed while in use: the composite falls back to its default grey.
  own.reset();
  EXPECT_EQ(composite.getInputData()->getElementColor(), nullptr);
  render(composite);
  EXPECT_TRUE(near(at(Coord(6, -5)), Color(200, 200, 200)));
}

TEST_F(CompositeUpdate, DecoratorShowsItsOwnElementsAndSkipsTheDeletedOnes) {
  // The view holds the root, two children and their edges.
  FrozenView view(graph.get(), {nodes[0], nodes[1], nodes[2]}, {edges[0], edges[1]});
  GlGraphComposite composite(&view);
  EXPECT_EQ(composite.getInputData()->getElementColor(),
            graph->getProperty<ColorProperty>(names::VIEW_COLOR));
  render(composite);
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer());
  EXPECT_EQ(renderer->getNodeCount(), 3u);
  EXPECT_EQ(renderer->getEdgeCount(), 2u);
  EXPECT_TRUE(near(at(Coord(-6, -5)), red));
  EXPECT_TRUE(near(at(Coord(-2, -5)), red));
  EXPECT_TRUE(near(at(Coord(2, -5)), white));  // not in the view

  // Deleted from the graph below: the view still lists it, the composite does not draw it.
  graph->delNode(nodes[2]);
  render(composite);
  EXPECT_EQ(renderer->getNodeCount(), 2u);
  EXPECT_EQ(renderer->getEdgeCount(), 1u);
  EXPECT_TRUE(near(at(Coord(-2, -5)), white));
  EXPECT_TRUE(near(at(Coord(-6, -5)), red));
  SelectedEntity hit;
  Camera& camera = scene.getLayer(names::MAIN_LAYER)->getCamera();
  Coord w = camera.worldTo2DViewport(Coord(-2, -5));
  EXPECT_FALSE(composite.pickNodesEdges(camera, int(w.x), HEIGHT - 1 - int(w.y), true, true, hit));
}

TEST_F(CompositeUpdate, ForeignAndOutOfRangeIdsInADecoratorAreSkipped) {
  FrozenView view(graph.get(), {nodes[0], node(123456), node()}, {edge(99999), edges[0]});
  GlGraphComposite composite(&view);
  render(composite);
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer());
  EXPECT_EQ(renderer->getNodeCount(), 1u);
  EXPECT_EQ(renderer->getEdgeCount(), 0u);  // its target is not in the view
}

// A graph large enough to be read in parts side by side, with nodes that
// cannot be drawn (no finite position) in the first part, across a part
// boundary and in the last part: the others keep their order and ids.
TEST_F(CompositeUpdate, LargeGraphSkipsUndrawableNodesAndKeepsTheOthersIds) {
  const unsigned int count = 120001;
  std::unique_ptr<Graph> row{newGraph()};
  row->addNodes(count);
  auto* layout = row->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (unsigned int i = 0; i < count; ++i) layout->setNodeValue(node(i), Coord(float(i), 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<unsigned int> undrawable{10, 29999, 30000, 30001, 90002, 120000};
  for (unsigned int i : undrawable) layout->setNodeValue(node(i), Coord(nan, 0, 0));
  row->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(red);
  GlGraphComposite composite(row.get());
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer());
  renderer->update(*composite.getInputData());
  EXPECT_EQ(renderer->getNodeCount(), count - undrawable.size());
  const BoundingBox box = composite.getBoundingBox();
  EXPECT_FLOAT_EQ(box[0].x, -0.5f);
  EXPECT_FLOAT_EQ(box[1].x, 119999.5f);
  // Close on nodes of each part: the one under the pointer is the one placed there.
  Camera& camera = scene.getLayer(names::MAIN_LAYER)->getCamera();
  for (unsigned int id : {5u, 29998u, 30002u, 60000u, 90001u, 90003u, 119999u}) {
    camera.fitBox(BoundingBox(Coord(float(id) - 4, -3, 0), Coord(float(id) + 4, 3, 0)));
    const Coord w = camera.worldTo2DViewport(Coord(float(id), 0, 0));
    SelectedEntity hit;
    ASSERT_TRUE(composite.pickNodesEdges(camera, int(w.x), HEIGHT - 1 - int(w.y), true, false, hit))
        << id;
    EXPECT_EQ(hit.getComplexEntityId(), id);
  }
}

// A view that lists its elements and is its own root, as the navigator's
// neighbourhood is: whole-graph passes read its lists.
class ListingView : public FrozenView {
 public:
  ListingView(Graph* graph, std::vector<node> nodes, std::vector<edge> edges)
      : FrozenView(graph, nodes, edges), nodes(std::move(nodes)), edges(std::move(edges)) {}
  Graph* getRoot() const override { return const_cast<ListingView*>(this); }
  const std::vector<node>* nodeList() const override { return &nodes; }
  const std::vector<edge>* edgeList() const override { return &edges; }

 private:
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// Enough straight edges to be read in parts side by side, listed out of id
// order, some to children that cannot be drawn: the others are drawn and
// picked as themselves.
TEST_F(CompositeUpdate, ManyListedEdgesSkipThoseToUndrawableNodesAndKeepTheirIds) {
  const unsigned int children = 120000;
  std::unique_ptr<Graph> star{newGraph()};
  star->addNodes(children + 1);
  std::vector<std::pair<node, node>> ends;
  for (unsigned int i = 1; i <= children; ++i) ends.emplace_back(node(0), node(i));
  std::vector<edge> added;
  star->addEdges(ends, &added);
  auto* layout = star->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  layout->setNodeValue(node(0), Coord(float(children) / 2, 1000, 0));
  for (unsigned int i = 1; i <= children; ++i) layout->setNodeValue(node(i), Coord(float(i), 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (unsigned int i : {7u, 30000u, 30001u, 89999u, 120000u})
    layout->setNodeValue(node(i), Coord(nan, 0, 0));
  std::vector<node> nodes(children + 1);
  for (unsigned int i = 0; i <= children; ++i) nodes[i] = node(i);
  // The second half of the edges first.
  std::vector<edge> listed(added.begin() + children / 2, added.end());
  listed.insert(listed.end(), added.begin(), added.begin() + children / 2);
  ListingView view(star.get(), nodes, listed);
  GlGraphComposite composite(&view);
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer());
  renderer->update(*composite.getInputData());
  EXPECT_EQ(renderer->getEdgeCount(), children - 5u);
  // On a child's edge just above it, that edge is the only one under the pointer.
  Camera& camera = scene.getLayer(names::MAIN_LAYER)->getCamera();
  for (unsigned int child : {6u, 8u, 29999u, 30002u, 60000u, 89998u, 90000u, 119999u}) {
    const float x = float(child) + (float(children) / 2 - float(child)) * 0.5f / 1000;
    const Coord above(x, 0.5f, 0);
    camera.fitBox(BoundingBox(above - Coord(1, 0.75f, 0), above + Coord(1, 0.75f, 0)));
    const Coord w = camera.worldTo2DViewport(above);
    SelectedEntity hit;
    ASSERT_TRUE(composite.pickNodesEdges(camera, int(w.x), HEIGHT - 1 - int(w.y), false, true, hit))
        << child;
    EXPECT_EQ(hit.getComplexEntityId(), added[child - 1].id) << child;
  }
}
