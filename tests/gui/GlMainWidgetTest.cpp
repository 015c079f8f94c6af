/*
 * Checks what the main widget paints and what it answers to picks, mostly by comparing pixels of a
 * frame with known colours. The fixture puts a three-node tree into a view, and at() turns node
 * positions into widget points with the current camera, so the view has to be sized and fitted
 * first. Helper entities count or record passes from inside the scene, while helper components run
 * in the overlay on top, which tells a full draw() from a redraw(). Locals put into a layer or set
 * as interactor are taken out before the test ends, because the fixture's view outlives them.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/CoravelView.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SelectedEntity.h>
#include <QApplication>
#include <QTest>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

const QRgb WHITE = qRgb(255, 255, 255);
// These two must match the colours SetUp gives the root and the other nodes, since the tests look
// for them in the frames.
const QRgb ROOT_FILL = qRgb(200, 40, 40);
const QRgb CHILD_FILL = qRgb(40, 160, 60);

// Counts how often the scene draws it.
class CountingEntity : public GlSimpleEntity {
 public:
  void draw(float, Camera*) override { ++draws; }
  BoundingBox getBoundingBox() const override { return BoundingBox(); }
  int draws = 0;
};

// Reads the pixel at a widget point while drawing over the scene, as an
// interactor overlay would see the frame.
class PixelProbe : public GLInteractorComponent {
 public:
  bool draw(GlMainWidget* widget) override {
    // Black until glReadPixels fills it, so a read that writes nothing cannot pass for the root's
    // fill.
    unsigned char rgba[4] = {0, 0, 0, 0};
    const int h = widget->getScene()->getViewport().height;
    // OpenGL counts rows from the bottom and the widget from the top: at height 300, y = 2 reads
    // row 297.
    glReadPixels(at.x(), h - 1 - at.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    seen.push_back(qRgb(rgba[0], rgba[1], rgba[2]));
    return true;
  }
  QPoint at;
  std::vector<QRgb> seen;
};

// Sets GL state in its draw and leaves it set, as an overlay may.
class StateLeaver : public GLInteractorComponent {
 public:
  bool draw(GlMainWidget*) override {
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_CULL_FACE);
    glLineWidth(5.f);
    return true;
  }
};

// Records, while the scene draws it, whether line smoothing and culling are on.
class StateRecorder : public GlSimpleEntity {
 public:
  void draw(float, Camera*) override {
    smooth.push_back(glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE);
    culled.push_back(glIsEnabled(GL_CULL_FACE) == GL_TRUE);
  }
  BoundingBox getBoundingBox() const override { return BoundingBox(); }
  std::vector<bool> smooth, culled;
};

// Starts without components, as construct() adds none; a test pushes the one it needs and leaves
// its deletion to the composite.
class ProbeInteractor : public GLInteractorComposite {
 public:
  ProbeInteractor() : GLInteractorComposite(QIcon(), "probe") {}
  bool isCompatible(const std::string&) const override { return true; }
  void construct() override {}
  VORNIS_PLUGIN_INFORMATION("Probe", "", "", "", "", "1.0")
};

// The 3-node tree root -> (left, right) in a shown hierarchy view, with
// fill colours of our own.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::ensureApplication();
    graph = guitest::treeFromParents({-1, 0, 0});
    // Nodes are added in index order to a new graph, so the ids are the indices in the parent
    // list: 0 for the root, 1 and 2 for its children.
    root = node(0), left = node(1), right = node(2);
    auto* color = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
    // The value for all nodes goes in before the root's own, which has to win for the root.
    color->setAllNodeValue(Color(40, 160, 60));
    color->setNodeValue(root, Color(200, 40, 40));
    color->setAllEdgeValue(Color(0, 0, 0));
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)
        ->setAllNodeValue(Color(20, 20, 230));
    view = std::make_unique<CoravelView>();
    view->setGraph(graph.get());
    widget = view->getGlMainWidget();
  }
  void TearDown() override {
    // The view was given a bare pointer to the graph, so it goes first, while the graph still
    // exists.
    view.reset();
    graph.reset();
  }
  Coord position(node n) {
    return graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n);
  }
  QPoint at(node n) {
    const Coord p = position(n);
    return guitest::widgetPoint(widget, p.x, p.y);
  }

  std::unique_ptr<Graph> graph;
  node root, left, right;
  std::unique_ptr<CoravelView> view;
  GlMainWidget* widget = nullptr;
};

}  // namespace

TEST_F(WidgetTest, RendersNodeColoursAtTheirProjectedPositions) {
  guitest::showView(*view, 400, 300);
  const QImage frame = widget->grabFrame();
  ASSERT_EQ(frame.size(), QSize(400, 300));
  EXPECT_TRUE(guitest::near(frame.pixel(at(root)), ROOT_FILL)) << std::hex << frame.pixel(at(root));
  EXPECT_TRUE(guitest::near(frame.pixel(at(left)), CHILD_FILL));
  EXPECT_TRUE(guitest::near(frame.pixel(at(right)), CHILD_FILL));
  EXPECT_TRUE(guitest::near(frame.pixel(2, 2), WHITE));
  // Between root and right, on the edge line: dark, not background.
  const Coord a = position(root), b = position(right);
  const QPoint mid = guitest::widgetPoint(widget, 0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
  int darkest = 255;
  // Searches 5 x 5 pixels, as cutting to whole pixels may put mid just beside a thin line. Green
  // alone is enough: white has 255, the black edge 0.
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      darkest = std::min(darkest, qGreen(frame.pixel(mid + QPoint(dx, dy))));
  EXPECT_LT(darkest, 128);
  // The border: going right from the root's centre, the border colour shows
  // up around the right edge of its unit box.
  const QPoint centre = at(root);
  const QPoint edge = guitest::widgetPoint(widget, a.x + 0.5f, a.y);
  bool border = false;
  // Seven columns and a tolerance of 30 instead of 3 let a blended or slightly shifted border
  // count; a channel of 20 then accepts up to 50.
  for (int x = edge.x() - 3; x <= edge.x() + 3; ++x)
    border = border || guitest::near(frame.pixel(x, centre.y()), qRgb(20, 20, 230), 30);
  EXPECT_TRUE(border);
  EXPECT_TRUE(guitest::near(frame.pixel(edge.x() + 6, centre.y()), WHITE));
}

TEST_F(WidgetTest, GrabsAHiddenWidgetOffScreen) {
  widget->resize(200, 150);
  // showView is not used, as it would show the widget, so the fit is done by hand after the resize
  // and before the grab.
  view->fitToScene();
  const QImage frame = widget->grabFrame();
  ASSERT_EQ(frame.size(), QSize(200, 150));
  EXPECT_TRUE(guitest::near(frame.pixel(at(root)), ROOT_FILL));
  const QImage big = widget->createPicture(320, 240);
  EXPECT_EQ(big.size(), QSize(320, 240));
  EXPECT_TRUE(widget->createPicture(0, 10).isNull());
}

TEST_F(WidgetTest, PicksNodesEdgesAndEmptySpace) {
  guitest::showView(*view, 400, 300);
  SelectedEntity hit;
  ASSERT_TRUE(widget->pickNodesEdges(at(left).x(), at(left).y(), hit));
  EXPECT_EQ(hit.getEntityType(), SelectedEntity::NODE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), left.id);

  const Coord a = position(root), b = position(right);
  const QPoint mid = guitest::widgetPoint(widget, 0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
  SelectedEntity onEdge;
  ASSERT_TRUE(widget->pickNodesEdges(mid.x(), mid.y(), onEdge));
  EXPECT_EQ(onEdge.getEntityType(), SelectedEntity::EDGE_SELECTED);
  EXPECT_EQ(onEdge.getComplexEntityId(), graph->existEdge(root, right).id);
  SelectedEntity nodesOnly;
  // The same point with nodes asked for and edges left out: only the edge lies there, so nothing
  // is hit.
  EXPECT_FALSE(widget->pickNodesEdges(mid.x(), mid.y(), nodesOnly, nullptr, true, false));

  SelectedEntity miss;
  EXPECT_FALSE(widget->pickNodesEdges(2, 2, miss));
  EXPECT_EQ(miss.getEntityType(), SelectedEntity::UNKNOWN_SELECTED);
}

TEST_F(WidgetTest, PicksInWhateverStandsAsGraphForOnePick) {
  guitest::showView(*view, 400, 300);
  // Another graph with one node where the view's drawing is empty.
  std::unique_ptr<Graph> other(newGraph());
  const node lone = other->addNode();
  // Viewport y counts from the bottom, so (20, 280) in a 400 x 300 view is near the top left;
  // widgetPoint turns it back into about (20, 19).
  const Coord corner = widget->getScene()
                           ->getLayer(names::MAIN_LAYER)
                           ->getCamera()
                           .viewportTo3DWorld(Coord(20.f, 280.f, 0.f));
  other->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->setNodeValue(lone, corner);
  GlGraphComposite otherComposite(other.get());
  const QPoint spot = guitest::widgetPoint(widget, corner.x, corner.y);

  GlLayer* main = widget->getScene()->getLayer(names::MAIN_LAYER);
  GlSimpleEntity* own = main->findGlEntity(names::GRAPH_ENTITY);
  // The test relies on this only detaching the entity, as own goes back into the layer below.
  main->deleteGlEntity(names::GRAPH_ENTITY);
  main->addGlEntity(&otherComposite, names::GRAPH_ENTITY);
  SelectedEntity hit;
  EXPECT_TRUE(widget->pickNodesEdges(spot.x(), spot.y(), hit));
  EXPECT_EQ(hit.getComplexEntityId(), lone.id);
  // lone is the first node of a new graph and may share its id with root, so the composite is what
  // proves which graph was hit.
  EXPECT_EQ(hit.getComplexEntity(), &otherComposite);
  SelectedEntity onOwn;
  EXPECT_FALSE(widget->pickNodesEdges(at(root).x(), at(root).y(), onOwn));
  main->deleteGlEntity(names::GRAPH_ENTITY);
  main->addGlEntity(own, names::GRAPH_ENTITY);

  SelectedEntity after;
  EXPECT_FALSE(widget->pickNodesEdges(spot.x(), spot.y(), after));
  EXPECT_TRUE(widget->pickNodesEdges(at(root).x(), at(root).y(), after));
}

TEST_F(WidgetTest, PickAnswersFalseWithoutAGraphComposite) {
  guitest::showView(*view, 400, 300);
  GlLayer* main = widget->getScene()->getLayer(names::MAIN_LAYER);
  GlSimpleEntity* own = main->findGlEntity(names::GRAPH_ENTITY);
  const QPoint p = at(root);
  SelectedEntity hit;
  main->deleteGlEntity(names::GRAPH_ENTITY);
  EXPECT_FALSE(widget->pickNodesEdges(p.x(), p.y(), hit));
  // An entity under the graph's name that is not a GlGraphComposite has to count as no graph at
  // all.
  CountingEntity notAComposite;
  main->addGlEntity(&notAComposite, names::GRAPH_ENTITY);
  EXPECT_FALSE(widget->pickNodesEdges(p.x(), p.y(), hit));
  main->deleteGlEntity(names::GRAPH_ENTITY);
  main->addGlEntity(own, names::GRAPH_ENTITY);
  GlLayer elsewhere("Elsewhere", widget->getScene());
  EXPECT_FALSE(widget->pickNodesEdges(p.x(), p.y(), hit, &elsewhere));
  // The same point hits when main is given, so the miss above is due to the layer and not to the
  // place.
  EXPECT_TRUE(widget->pickNodesEdges(p.x(), p.y(), hit, main));
}

TEST_F(WidgetTest, RedrawPaintsOverTheKeptSceneImageWithoutRenderingTheScene) {
  ProbeInteractor interactor;
  auto* probe = new PixelProbe;
  interactor.push_back(probe);
  view->setInteractor(&interactor);
  CountingEntity counter;
  widget->getScene()->getLayer(names::MAIN_LAYER)->addGlEntity(&counter, "counter");
  guitest::showView(*view, 400, 300);
  // Set only now, since the fit in showView decides where the root lands. Until then the probe
  // reads at (0, 0), and clear() below drops those readings.
  probe->at = at(root);

  widget->draw();
  const int drawsAfterDraw = counter.draws;
  const unsigned long rendersAfterDraw = widget->sceneRenderCount();
  probe->seen.clear();
  for (int i = 0; i < 3; ++i) widget->redraw();
  EXPECT_EQ(counter.draws, drawsAfterDraw);
  EXPECT_EQ(widget->sceneRenderCount(), rendersAfterDraw);
  // The overlay still finds the scene's pixels under it.
  ASSERT_EQ(probe->seen.size(), 3u);
  for (QRgb c : probe->seen) EXPECT_TRUE(guitest::near(c, ROOT_FILL)) << std::hex << c;

  widget->draw();
  EXPECT_EQ(counter.draws, drawsAfterDraw + 1);
  // A resize needs a new scene image: the scene is rendered once more, by
  // the paint that follows the resize or by the redraw, not by both.
  const int beforeResize = counter.draws;
  widget->resize(300, 200);
  QApplication::processEvents();
  widget->redraw();
  widget->redraw();
  EXPECT_EQ(counter.draws, beforeResize + 1);
  widget->getScene()->getLayer(names::MAIN_LAYER)->deleteGlEntity("counter");
  view->setInteractor(nullptr);
}

TEST_F(WidgetTest, SceneDrawsWithoutTheStateAnInteractorLeft) {
  ProbeInteractor interactor;
  interactor.push_back(new StateLeaver);
  view->setInteractor(&interactor);
  StateRecorder recorder;
  widget->getScene()->getLayer(names::MAIN_LAYER)->addGlEntity(&recorder, "recorder");
  guitest::showView(*view, 400, 300);
  // The overlay sets its state again in each frame, so a later scene pass would start with it
  // unless the widget put it back.
  for (int i = 0; i < 3; ++i) widget->draw();
  // Without this check an empty record would let the loop below pass without testing anything.
  ASSERT_GE(recorder.smooth.size(), 3u);
  for (std::size_t i = 0; i < recorder.smooth.size(); ++i) {
    EXPECT_FALSE(recorder.smooth[i]) << "scene pass " << i;
    EXPECT_FALSE(recorder.culled[i]) << "scene pass " << i;
  }
  widget->getScene()->getLayer(names::MAIN_LAYER)->deleteGlEntity("recorder");
  view->setInteractor(nullptr);
}

TEST(GlMainWidgetAlone, PaintsAnEmptySceneAndNoScene) {
  // There is no fixture here, so the application has to be created before the first widget.
  guitest::ensureApplication();
  GlMainWidget widget;
  widget.resize(100, 80);
  widget.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.draw();
  widget.redraw();
  SelectedEntity hit;
  EXPECT_FALSE(widget.pickNodesEdges(10, 10, hit));
  const QImage frame = widget.grabFrame();
  ASSERT_EQ(frame.size(), QSize(100, 80));
  EXPECT_TRUE(guitest::near(frame.pixel(50, 40), WHITE));

  CoravelView view;
  // The same is asked of a view whose graph is null: plain background in the middle of the frame.
  view.setGraph(nullptr);
  guitest::showView(view, 100, 80);
  EXPECT_TRUE(guitest::near(view.getGlMainWidget()->grabFrame().pixel(50, 40), WHITE));
}
