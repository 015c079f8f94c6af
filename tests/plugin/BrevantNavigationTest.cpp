// The navigator on a real Coravel view, driven by real Qt mouse events sent to its
// widget: hovering, re-centring, climbing, the animated zoom and what the
// mouse may do while it runs.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/Observable.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <sstream>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

// 0 root; 1, 2, 3 its children; 4, 5 children of 1; 6 child of 4.
const std::vector<int> TREE{-1, 0, 0, 0, 1, 1, 4};
// Texts by node number, in step with TREE: "a11" is node 6, whose parent 4 is "a1", whose parent 1
// is "a". Expected label lists below are written in this order.
const std::vector<std::string> LABELS{"root", "a", "b", "c", "a1", "a2", "a11"};

// A highlight is made of three display colours: the hovered child's fill turns TRANSPARENT, its
// border GREEN and the centre's border RED.
const Color TRANSPARENT(0, 0, 0, 0);
const Color GREEN(0, 255, 0, 255);
const Color RED(255, 0, 0, 255);

// Collects one text per node of the whole graph, so nodes that show no label appear as empty
// strings. Expected lists are compared by position, which relies on the graph giving its nodes in
// the order makeTree() added them.
std::vector<std::string> labelPolygon(Graph* g) {
  std::vector<std::string> values;
  auto* p = g->getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
  forEach(g->getNodes(), [&](node n) { values.push_back(p->getNodeValue(n)); });
  return values;
}

std::vector<Color> nodeColors(ColorProperty* p, const std::vector<node>& nodes) {
  std::vector<Color> colors;
  for (node n : nodes) colors.push_back(p->getNodeValue(n));
  return colors;
}

// Listens to observables and records each delivery: how many events came
// together and what the watched state was when they arrived. Changes made
// under an observer hold arrive as one delivery, after the last of them.
class DeliveryRecorder : public Observable {
 public:
  // The state function is called inside each delivery, so it must stay valid for as long as the
  // recorder listens. Comparing the stored text with a later call to the same function shows
  // whether anything changed after the listeners were told.
  explicit DeliveryRecorder(std::function<std::string()> state) : state(std::move(state)) {}
  void treatEvents(const std::vector<const Event*>& events) override {
    deliveries.push_back({events.size(), state()});
  }
  struct Delivery {
    std::size_t events;
    std::string state;
  };
  std::vector<Delivery> deliveries;

 private:
  std::function<std::string()> state;
};

class BrevantNavigation : public ::testing::Test {
 protected:
  // The duration scale is a static setting, shared by the animators of the whole process; 0.02
  // keeps the flights short. The tree is made before the fixture, which is given a plain pointer
  // to its graph.
  void SetUp() override {
    testApplication();
    QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
    tree = makeTree(TREE, LABELS);
    f = std::make_unique<NavigatorFixture>(tree.graph.get());
  }
  // The fixture goes before the tree whose graph it uses. Resetting it is also fine when a test
  // has already destroyed it. The scale returns to 1.0 so that tests of other suites don't inherit
  // the short flights.
  void TearDown() override {
    f.reset();
    QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
  }

  Brevant& b() { return f->brevant(); }
  node n(int i) const { return tree.nodes[i]; }
  // Worked out anew at each call, since a flight moves the nodes on the screen. A point kept from
  // before a flight may lie on something else.
  QPoint at(int i) { return f->screenPoint(n(i)); }
  bool hover(int i) { return f->mouse(QEvent::MouseMove, at(i)); }
  // Presses in a corner, away from the nodes. What a press re-centres on is the child highlighted
  // by the last move, not what lies under the pointer, so tests hover first and then press.
  bool press(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return f->mouse(QEvent::MouseButtonPress, QPoint(5, 5), buttons, modifiers);
  }

  // After the flight the subtree fills the widget's free area, clear of the depth bar.
  void expectCameraOnSubtree(node top) { EXPECT_TRUE(f->framedForChildren(top)); }

  // Marks the current neighbourhood's display colours; a rebuild copies
  // fresh ones from the view, which drops the mark (addresses may be reused).
  void markNeighbourhood() {
    ASSERT_NE(A::colors(b()), nullptr);
    A::colors(b())->setNodeValue(A::centralNode(b()), MARK);
    marked = A::centralNode(b());
  }
  // Looks at the node that was marked, not at the present centre, which may have moved since.
  // Missing display colours count as rebuilt, so a test that expects true should also check that a
  // neighbourhood exists.
  bool rebuilt() { return !A::colors(b()) || A::colors(b())->getNodeValue(marked) != MARK; }

  static constexpr Color MARK{1, 2, 3, 4};
  node marked;
  TestTree tree;
  // Declared after the tree, so that it is destroyed first even without TearDown().
  std::unique_ptr<NavigatorFixture> f;
};

TEST_F(BrevantNavigation, HoveringAChildHighlightsItAndTheCentre) {
  auto* viewColors = tree.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  auto* viewBorders = tree.graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR);
  // The highlight belongs to the neighbourhood's own display colours. These copies are compared
  // after the hover to show that the view's properties, which the user's graph carries, were not
  // written to.
  const auto colorsBefore = nodeColors(viewColors, tree.nodes);
  const auto bordersBefore = nodeColors(viewBorders, tree.nodes);
  EXPECT_TRUE(hover(2)) << "consumed";
  EXPECT_EQ(A::selectedNode(b()), n(2));
  EXPECT_EQ(A::colors(b())->getNodeValue(n(2)), TRANSPARENT);
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(2)), GREEN);
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(0)), RED);
  EXPECT_EQ(A::colors(b())->getNodeValue(n(1)), viewColors->getNodeValue(n(1)));
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(1)), viewBorders->getNodeValue(n(1)));
  EXPECT_EQ(nodeColors(viewColors, tree.nodes), colorsBefore) << "the view's graph is untouched";
  EXPECT_EQ(nodeColors(viewBorders, tree.nodes), bordersBefore);
  // Another child moves the highlight: the first one gets its colours back.
  EXPECT_TRUE(hover(3));
  EXPECT_EQ(A::selectedNode(b()), n(3));
  EXPECT_EQ(A::colors(b())->getNodeValue(n(2)), viewColors->getNodeValue(n(2)));
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(2)), viewBorders->getNodeValue(n(2)));
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(3)), GREEN);
}

// A hover's recolouring is one batch: listeners of the display colours hear
// of it once, when the child's fill, its border and the centre's border are
// all set, never of the highlight half made.
TEST_F(BrevantNavigation, AHoverRecolouringReachesListenersAsOneBatch) {
  // Covers the centre and the two children hovered below, so a fill or border set too late on any
  // of them changes the text.
  auto state = [this] {
    std::ostringstream text;
    for (node v : {n(0), n(1), n(2)})
      text << A::colors(b())->getNodeValue(v) << A::borderColors(b())->getNodeValue(v) << ";";
    return text.str();
  };
  // The first round makes a highlight where there was none; the next two also have to give the
  // previous child its colours back.
  for (int child : {1, 2, 1}) {
    SCOPED_TRACE("hovering child " + std::to_string(child));
    DeliveryRecorder recorder(state);
    // One recorder listens to both properties, yet a single delivery is expected: the changes to
    // fills and borders have to be held together, not property by property.
    A::colors(b())->addListener(&recorder);
    A::borderColors(b())->addListener(&recorder);
    ASSERT_TRUE(hover(child));
    ASSERT_EQ(A::selectedNode(b()), n(child));
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    // At least three: the child's fill, its border and the centre's border. The number isn't
    // fixed, because restoring a previous child may add more.
    EXPECT_GE(recorder.deliveries[0].events, 3u);
    EXPECT_EQ(recorder.deliveries[0].state, state()) << "delivered when complete";
    A::colors(b())->removeListener(&recorder);
    A::borderColors(b())->removeListener(&recorder);
  }
}

// The refresh of "viewLabelPolygon" by a rebuild is one batch too:
// listeners hear of it once, when the new children's texts are all there.
TEST_F(BrevantNavigation, TheLabelRefreshReachesListenersAsOneBatch) {
  auto* texts = tree.graph->getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
  auto state = [this] {
    std::string joined;
    for (const std::string& text : labelPolygon(tree.graph.get())) joined += text + "|";
    return joined;
  };
  // Each round shows other children: centre 1 shows 4 and 5, centre 4 shows 6, centre 0 shows 1, 2
  // and 3. The texts therefore change every time and there is something to deliver.
  for (int centre : {1, 4, 0}) {
    SCOPED_TRACE("re-centred on node " + std::to_string(centre));
    DeliveryRecorder recorder(state);
    texts->addListener(&recorder);
    // Called directly, without a press, so that no flight runs while the recorder listens.
    A::buildNeighborhoodGraph(b(), n(centre), tree.graph.get());
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_GE(recorder.deliveries[0].events, 2u);
    EXPECT_EQ(recorder.deliveries[0].state, state()) << "delivered when complete";
    // Looks for a text that only the new centre brings: "a" for centre 0, "a1" for centre 1, "a11"
    // for centre 4. The bar after it ends the text, so "a1" can't be found inside "a11".
    EXPECT_NE(state().find(LABELS[centre == 0 ? 1 : centre == 1 ? 4 : 6] + "|"), std::string::npos);
    texts->removeListener(&recorder);
  }
}

TEST_F(BrevantNavigation, HoveringTheCentreAnEdgeOrEmptySpaceChangesNothing) {
  // Starts with a highlight on child 1. The moves below drop the selection but leave these colours
  // as they are, so the selected node and the highlight on the screen are two separate things.
  ASSERT_TRUE(hover(1));
  const auto colors = nodeColors(A::colors(b()), tree.nodes);
  const auto borders = nodeColors(A::borderColors(b()), tree.nodes);
  const QPoint root = at(0), child = at(3);
  // In turn the centre itself, the middle of the edge to child 3, a corner and the right margin at
  // half height.
  const QPoint places[] = {root, (root + child) / 2, QPoint(3, 3),
                           QPoint(f->widget().width() - 3, f->widget().height() / 2)};
  for (const QPoint& p : places) {
    EXPECT_TRUE(f->mouse(QEvent::MouseMove, p)) << p.x() << "," << p.y();
    EXPECT_FALSE(A::selectedNode(b()).isValid());
    EXPECT_EQ(nodeColors(A::colors(b()), tree.nodes), colors);
    EXPECT_EQ(nodeColors(A::borderColors(b()), tree.nodes), borders);
  }
  // A node of the view's graph outside the neighbourhood is not picked either.
  EXPECT_TRUE(hover(4));
  EXPECT_FALSE(A::selectedNode(b()).isValid());
}

TEST_F(BrevantNavigation, PickFindsOnlyTheNeighbourhoodAndRestoresTheLayer) {
  GlLayer* main = f->widget().getScene()->getLayer(names::MAIN_LAYER);
  GlSimpleEntity* own = main->findGlEntity(names::GRAPH_ENTITY);
  const size_t entities = main->getGlEntities().size();
  // Starts as EDGE so that NODE afterwards proves that the pick wrote it.
  ElementType type = EDGE;
  node picked;
  edge pickedEdge;
  QPoint p = at(2);
  EXPECT_TRUE(A::select(b(), p.x(), p.y(), type, picked, pickedEdge));
  EXPECT_EQ(type, NODE);
  EXPECT_EQ(picked, n(2));
  // The same pointer and the same number of entities as before: whatever the pick puts into the
  // layer for its own use has to be gone when it returns, or the next frame would draw it.
  EXPECT_EQ(main->findGlEntity("graph"), own);
  EXPECT_EQ(main->getGlEntities().size(), entities);
  // Without the entity "graph" nothing is picked and the layer stays as it is.
  main->deleteGlEntity(names::GRAPH_ENTITY);
  // A fresh node is invalid, and a failed pick must leave it so.
  node untouched;
  EXPECT_FALSE(A::select(b(), p.x(), p.y(), type, untouched, pickedEdge));
  EXPECT_FALSE(untouched.isValid());
  EXPECT_EQ(main->findGlEntity("graph"), nullptr);
  EXPECT_EQ(main->getGlEntities().size(), entities - 1);
  EXPECT_TRUE(hover(2)) << "a move is still consumed";
  EXPECT_FALSE(A::selectedNode(b()).isValid());
  // Puts the entity back under its name, so that the view is whole again when the fixture is torn
  // down.
  main->addGlEntity(own, names::GRAPH_ENTITY);
}

// One combination of buttons and modifiers. A climb needs exactly the left button with exactly
// Control: with Shift added, or with the right button held too, the press goes down to the
// highlighted child like a plain one.
struct PressCase {
  const char* name;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
  bool climbs;
};

class BrevantPress : public BrevantNavigation, public ::testing::WithParamInterface<PressCase> {};

TEST_P(BrevantPress, PressOnAHighlightedChild) {
  const PressCase& c = GetParam();
  // Start one level down, on node 1, so that a climb is visible.
  ASSERT_TRUE(hover(1));
  ASSERT_TRUE(press(Qt::LeftButton));
  ASSERT_EQ(A::centralNode(b()), n(1));
  ASSERT_TRUE(hover(4));
  markNeighbourhood();
  EXPECT_TRUE(press(c.buttons, c.modifiers)) << "consumed";
  // The centre is 1 and the highlight is on 4. A climb ignores the highlight and goes to 0, the
  // parent of 1; any other press goes to 4.
  const node expected = c.climbs ? n(0) : n(4);
  EXPECT_EQ(A::centralNode(b()), expected);
  ASSERT_NE(A::neighborhoodGraph(b()), nullptr);
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(A::neighborhoodGraph(b())->getOneNode(), expected);
  // Only the children of the new centre carry a text; the centre's own stays empty. Around 0 these
  // are nodes 1, 2 and 3, around 4 it is node 6 alone.
  EXPECT_EQ(labelPolygon(tree.graph.get()),
            c.climbs ? (std::vector<std::string>{"", "a", "b", "c", "", "", ""})
                     : (std::vector<std::string>{"", "", "", "", "", "", "a11"}));
  // The new neighbourhood shows no highlight.
  EXPECT_EQ(
      A::borderColors(b())->getNodeValue(expected),
      tree.graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->getNodeValue(expected));
  expectCameraOnSubtree(expected);
}

// The lambda turns the name field into the test's name, so each name must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrevantPress,
    ::testing::Values(PressCase{"Left", Qt::LeftButton, Qt::NoModifier, false},
                      PressCase{"Right", Qt::RightButton, Qt::NoModifier, false},
                      PressCase{"Middle", Qt::MiddleButton, Qt::NoModifier, false},
                      PressCase{"ShiftLeft", Qt::LeftButton, Qt::ShiftModifier, false},
                      PressCase{"ControlShiftLeft", Qt::LeftButton,
                                Qt::ControlModifier | Qt::ShiftModifier, false},
                      PressCase{"ControlLeftAndRight", Qt::LeftButton | Qt::RightButton,
                                Qt::ControlModifier, false},
                      PressCase{"ControlRight", Qt::RightButton, Qt::ControlModifier, false},
                      PressCase{"ControlLeft", Qt::LeftButton, Qt::ControlModifier, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrevantNavigation, PressWithNothingHighlightedChangesNothing) {
  // A move over empty space leaves no selected node, which is what makes the presses below do
  // nothing. They are consumed all the same.
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, QPoint(3, 3)));
  markNeighbourhood();
  const auto labels = labelPolygon(tree.graph.get());
  for (Qt::MouseButtons buttons :
       {Qt::MouseButtons(Qt::LeftButton), Qt::MouseButtons(Qt::RightButton)}) {
    EXPECT_TRUE(press(buttons)) << "consumed";
    EXPECT_FALSE(rebuilt());
    EXPECT_EQ(A::centralNode(b()), n(0));
    EXPECT_EQ(labelPolygon(tree.graph.get()), labels);
  }
}

TEST_F(BrevantNavigation, ClimbingAtTheRootRebuildsAroundTheRootAndShowsTheWholeTree) {
  // The centre is 0 before and after, so only the lost mark can show that a rebuild took place.
  markNeighbourhood();
  EXPECT_TRUE(press(Qt::LeftButton, Qt::ControlModifier));
  EXPECT_EQ(A::centralNode(b()), n(0));
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(labelPolygon(tree.graph.get()),
            (std::vector<std::string>{"", "a", "b", "c", "", "", ""}));
  expectCameraOnSubtree(n(0));
}

TEST_F(BrevantNavigation, WalkDownToALeafAndClimbBack) {
  // Each step is a child of the one before, since only children of the centre can be picked. The
  // hover also needs the flight before it to have left the child on the screen.
  const int path[] = {1, 4, 6};
  for (int step : path) {
    ASSERT_TRUE(hover(step));
    ASSERT_EQ(A::selectedNode(b()), n(step));
    ASSERT_TRUE(press(Qt::LeftButton));
    EXPECT_EQ(A::centralNode(b()), n(step));
    expectCameraOnSubtree(n(step));
  }
  // At the leaf the neighbourhood is the leaf alone and no label is shown.
  EXPECT_EQ(A::neighborhoodGraph(b())->numberOfNodes(), 1u);
  EXPECT_EQ(labelPolygon(tree.graph.get()), std::vector<std::string>(7, ""));
  // A second press without moving re-centres on the same node again.
  markNeighbourhood();
  EXPECT_TRUE(press(Qt::LeftButton));
  EXPECT_EQ(A::centralNode(b()), n(6));
  EXPECT_TRUE(rebuilt());
  // From 6 the parents are 4, 1 and 0; the fourth press finds no parent and stays at 0.
  const int up[] = {4, 1, 0, 0};
  for (int step : up) {
    EXPECT_TRUE(press(Qt::LeftButton, Qt::ControlModifier));
    EXPECT_EQ(A::centralNode(b()), n(step));
    expectCameraOnSubtree(n(step));
  }
}

TEST_F(BrevantNavigation, ReleasesAndDoubleClicksPassButStillCheckTheView) {
  EXPECT_FALSE(f->mouse(QEvent::MouseButtonRelease, at(1), Qt::NoButton));
  EXPECT_FALSE(f->mouse(QEvent::MouseButtonDblClick, at(1), Qt::LeftButton));
  // A hidden widget paints nothing, so no compute() re-binds before the event
  // does. Every mouse event class goes through the check, the non-client-area
  // ones included, and none of them is handled as a move or a press.
  const QEvent::Type types[] = {QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                QEvent::NonClientAreaMouseMove,
                                QEvent::NonClientAreaMouseButtonPress};
  for (QEvent::Type type : types) {
    SCOPED_TRACE(type);
    // A new graph for each event type, so that every round starts with a view that has changed
    // behind the component's back.
    TestTree other = makeTree({-1, 0, 0, 1}, {"r", "x", "y", "z"});
    f->widget().hide();
    f->view().setGraph(other.graph.get());
    // Makes sure that the event below does the re-binding. Without this check the test would also
    // pass if setGraph() had done it.
    ASSERT_EQ(A::originalGraph(b()), tree.graph.get()) << "nothing re-bound yet";
    EXPECT_FALSE(f->mouse(type, QPoint(1, 1), Qt::LeftButton));
    EXPECT_EQ(A::originalGraph(b()), other.graph.get());
    EXPECT_EQ(A::centralNode(b()), other.nodes[0]);
    // The first graph has to be back in the view and in the component before this round ends,
    // because the other tree is destroyed with it. The widget is still hidden, so viewChanged() is
    // called directly instead of waiting for a frame.
    f->view().setGraph(tree.graph.get());
    b().viewChanged(&f->view());
    f->widget().show();
    QApplication::processEvents();
  }
}

TEST_F(BrevantNavigation, SlotRebuildsAroundTheCentreAndDropsTheHighlight) {
  ASSERT_TRUE(hover(1));
  ASSERT_TRUE(press(Qt::LeftButton));
  ASSERT_TRUE(hover(5));
  // Changes the graph behind the neighbourhood's back: a new labelled child of the centre. The
  // slot is expected to pick it up, which gives four nodes: 1, 4, 5 and the new one.
  node added = tree.graph->addNode();
  tree.graph->getProperty<StringProperty>(names::VIEW_LABEL)->setNodeValue(added, "new");
  tree.graph->addEdge(n(1), added);
  int frames = 0;
  // The lambda holds a reference to a local variable while the widget lives on in the fixture, so
  // the connection is cut at the end of the test.
  QMetaObject::Connection counting =
      QObject::connect(&f->widget(), &GlMainWidget::frameDrawn, [&frames] { ++frames; });
  // Called by its name, so the function must remain known to the meta-object system under exactly
  // this name. Sender and receiver share a thread, so the call has finished when this line
  // returns.
  QMetaObject::invokeMethod(&b(), "updateNeighborhoodGraph");
  EXPECT_EQ(A::centralNode(b()), n(1));
  EXPECT_EQ(A::neighborhoodGraph(b())->numberOfNodes(), 4u);
  EXPECT_EQ(tree.graph->getProperty<StringProperty>("viewLabelPolygon")->getNodeValue(added),
            "new");
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(5)),
            tree.graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->getNodeValue(n(5)));
  EXPECT_EQ(frames, 1) << "the slot redraws the widget once";
  // Without a central node the slot neither builds nor redraws.
  frames = 0;
  // Building around an invalid node leaves no neighbourhood and no centre, the state in which the
  // slot has to do nothing.
  A::buildNeighborhoodGraph(b(), node(), tree.graph.get());
  QMetaObject::invokeMethod(&b(), "updateNeighborhoodGraph");
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(A::neighborhoodGraph(b()), nullptr);
  QObject::disconnect(counting);
}

// A "viewRotation" or a "viewSize" of another type is a missing rotation or
// size to the box: the flight still happens, onto the box of what is left.
TEST(BrevantZoom, AViewPropertyOfAnotherTypeStillZooms) {
  testApplication();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  for (const char* name : {names::VIEW_ROTATION, names::VIEW_SIZE}) {
    SCOPED_TRACE(name);
    TestTree t = makeTree(TREE, LABELS);
    // Creates the property as text before the view exists, so that whoever looks for a rotation or
    // a size under this name meets the wrong type.
    t.graph->getProperty<StringProperty>(name)->setAllNodeValue("askew");
    NavigatorFixture f(t.graph.get());
    const Coord before =
        f.widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().getCenter();
    ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(t.nodes[1])));
    ASSERT_TRUE(f.mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
    EXPECT_EQ(A::centralNode(f.brevant()), t.nodes[1]);
    // The framing check alone could pass if the camera had been in place from the start; a changed
    // centre proves that it moved.
    EXPECT_NE(f.widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().getCenter(), before)
        << "the camera flew";
    EXPECT_TRUE(f.framedForChildren(t.nodes[1]));
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
}

// The flight's box comes from the subtree extents of the graph the view
// shows now: after the view switches to another graph, a node whose id is
// a leaf of the first graph is framed with its whole subtree in the second.
TEST(BrevantZoom, AfterTheViewSwitchesGraphsTheFlightFramesTheNewGraphsSubtree) {
  testApplication();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  TestTree first = makeTree(TREE, LABELS);
  // Node 3 ("c" in the first tree, a leaf) holds six nodes below it here.
  TestTree second = makeTree({-1, 0, 0, 0, 3, 3, 3, 3, 4, 4},
                             {"top", "p", "q", "r", "r1", "r2", "r3", "r4", "r11", "r12"});
  NavigatorFixture f(first.graph.get());
  ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(first.nodes[3])));
  ASSERT_TRUE(f.mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
  // In the first graph node 3 is a leaf. Framing it here means that any extents kept for this id
  // are those of a single node, far too small for the second graph.
  ASSERT_TRUE(f.framedForChildren(first.nodes[3]));

  f.view().setGraph(second.graph.get());
  // Brings the new tree into view before a point on it is computed, so that the move below lands
  // on a visible node.
  f.view().fitToScene();
  f.widget().draw();
  EXPECT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(second.nodes[3])));
  ASSERT_EQ(A::originalGraph(f.brevant()), second.graph.get()) << "bound to the new graph";
  ASSERT_EQ(A::selectedNode(f.brevant()), second.nodes[3]);
  ASSERT_TRUE(f.mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
  EXPECT_EQ(A::centralNode(f.brevant()), second.nodes[3]);
  EXPECT_TRUE(f.framedForChildren(second.nodes[3]));
  QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
}

// --- Framing of the flight ----------------------------------------------------

TEST(BrevantFraming, OwlsOfTheSampleLandClearOfTheDepthBar) {
  testApplication();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  ImportResult sample =
      importTree(std::string(VORNIS_TEST_FIXTURES) + "/../../examples/animals.json");
  ASSERT_TRUE(sample.ok()) << sample.error;
  // Takes over the imported graph, which the result holds as a plain pointer. Declared outside the
  // loop below, it outlives each fixture built on it.
  std::unique_ptr<Graph> graph(sample.graph);
  auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  node owls;
  forEach(graph->getNodes(), [&](node n) {
    if (labels->getNodeValue(n) == "Owls") owls = n;
  });
  ASSERT_TRUE(owls.isValid());
  // A usual, a tall and a very flat window, so that both the width and the height get to be the
  // tighter limit of the free area.
  for (QSize size : {QSize(800, 600), QSize(600, 800), QSize(1200, 300)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    NavigatorFixture f(graph.get(), size.width(), size.height());
    A::recentre(f.brevant(), owls);
    EXPECT_TRUE(f.framedForChildren(owls));
    // Home flies back onto the whole tree, framed the same way.
    f.key(Qt::Key_Home);
    EXPECT_TRUE(f.framedForChildren(A::rootNode(f.brevant())));
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
}

TEST(BrevantFraming, TheTenthLevelOfAFiftyLevelPathLandsClearOfTheDepthBar) {
  testApplication();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  std::vector<int> parents(50);
  // Gives node 0 the parent -1, which makes it the root, and node i the parent i - 1. A node's
  // number is therefore also its level.
  for (int i = 0; i < 50; ++i) parents[i] = i - 1;
  TestTree path = makeTree(parents);
  NavigatorFixture f(path.graph.get());
  // Down to level 10 the way a user goes: hover the child, press.
  for (int level = 1; level <= 10; ++level) {
    // Each hover depends on the flight before it: a camera that left the next child off the screen
    // or under the bar would make the next pick fail.
    ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(path.nodes[level])));
    ASSERT_EQ(A::selectedNode(f.brevant()), path.nodes[level]) << level;
    ASSERT_TRUE(f.mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
    EXPECT_TRUE(f.framedForChildren(path.nodes[level])) << level;
  }
  EXPECT_EQ(A::centralNode(f.brevant()), path.nodes[10]);
  QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
}

// --- While an animation runs --------------------------------------------------

class BrevantAnimation : public BrevantNavigation {
 protected:
  // Presses on node 1 and runs during the animation, from a timer of the
  // nested event loop.
  // The press goes straight to the widget, so that `during` may destroy the fixture.
  void pressAndRunDuring(const std::function<void()>& during) {
    // Longer than the 0.02 of SetUp(), so that the flight is still running when the timer fires
    // after 20 ms.
    QtGlSceneZoomAndPanAnimator::setDurationScale(0.5);
    ASSERT_TRUE(hover(1));
    bool pressReturned = false, ran = false;
    QTimer::singleShot(20, [&] {
      // The press returns only when the flight is over, and the timer fires in the event loop
      // nested inside it. If the press had returned already, the callback is skipped and the
      // assertion below reports that nothing was tested.
      ran = !pressReturned;
      if (ran) during();
    });
    QMouseEvent pressed(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&f->widget(), &pressed);
    pressReturned = true;
    ASSERT_TRUE(ran) << "the animation ended before the timer fired";
  }
};

TEST_F(BrevantAnimation, MouseIsSwallowedWheelAndKeysPass) {
  // The pan-and-zoom navigator could consume events before the spy counts them. Without it, a
  // count of 0 can be put down to the filter that runs during the flight.
  f->removePanAndZoom();
  std::map<QEvent::Type, int> reached;
  pressAndRunDuring([&] {
    // The press has already rebuilt around node 1 when the timer fires, so the mark goes on the
    // new neighbourhood. It would be lost if the swallowed press below started another rebuild.
    markNeighbourhood();
    f->spy().reset();
    QWidget* w = &f->widget();
    // Node 4 is a child of the new centre, so a move and a press handled here would highlight it
    // and re-centre on it.
    QPoint p = at(4);
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent pressed(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QMouseEvent released(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, p);
    QWheelEvent wheel(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    for (QEvent* e :
         std::initializer_list<QEvent*>{&move, &pressed, &released, &dbl, &menu, &wheel, &key})
      QCoreApplication::sendEvent(w, e);
    for (QEvent::Type t :
         {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
          QEvent::MouseButtonDblClick, QEvent::ContextMenu, QEvent::Wheel, QEvent::KeyPress})
      reached[t] = f->spy().count(t);
  });
  EXPECT_EQ(reached[QEvent::MouseMove], 0);
  EXPECT_EQ(reached[QEvent::MouseButtonPress], 0);
  EXPECT_EQ(reached[QEvent::MouseButtonRelease], 0);
  EXPECT_EQ(reached[QEvent::MouseButtonDblClick], 0);
  EXPECT_EQ(reached[QEvent::ContextMenu], 0);
  EXPECT_EQ(reached[QEvent::Wheel], 1);
  EXPECT_EQ(reached[QEvent::KeyPress], 1);
  // The swallowed press started no second re-centring.
  EXPECT_FALSE(rebuilt());
  EXPECT_EQ(A::centralNode(b()), n(1));
  // Afterwards the mouse works again.
  EXPECT_FALSE(f->mouse(QEvent::MouseButtonRelease, at(4)));
  EXPECT_TRUE(hover(4));
  EXPECT_EQ(A::selectedNode(b()), n(4));
}

TEST_F(BrevantAnimation, AnotherViewsComponentLetsItsMouseEventsThrough) {
  TestTree otherTree = makeTree(TREE, LABELS);
  NavigatorFixture other(otherTree.graph.get(), 400, 300);
  other.removePanAndZoom();
  Brevant& second = other.brevant();
  // Both start as true, so the expectations of false hold only if the callback really ran and set
  // them.
  bool moveConsumed = true, pressConsumed = true;
  node selectedDuring;
  pressAndRunDuring([&] {
    // The move is aimed at a child that the second view would normally highlight. While the first
    // view flies, its component neither consumes the event nor selects anything.
    moveConsumed = other.mouse(QEvent::MouseMove, other.screenPoint(otherTree.nodes[2]));
    selectedDuring = A::selectedNode(second);
    pressConsumed = other.mouse(QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
  });
  EXPECT_FALSE(moveConsumed);
  EXPECT_FALSE(pressConsumed);
  EXPECT_FALSE(selectedDuring.isValid());
  EXPECT_EQ(A::centralNode(second), otherTree.nodes[0]);
  // Once the first view's animation is over the second one navigates again.
  EXPECT_TRUE(other.mouse(QEvent::MouseMove, other.screenPoint(otherTree.nodes[2])));
  EXPECT_EQ(A::selectedNode(second), otherTree.nodes[2]);
}

TEST_F(BrevantAnimation, ViewDestroyedDuringTheAnimation) {
  TestTree otherTree = makeTree(TREE, LABELS);
  NavigatorFixture other(otherTree.graph.get(), 400, 300);
  pressAndRunDuring([&] { f->destroyView(); });
  // The interactor outlives its view here, so its component can still be asked, and it must have
  // let go of the destroyed widget.
  EXPECT_EQ(A::glWidget(b()), nullptr);
  // The process-wide flag was cleared: another view navigates.
  EXPECT_TRUE(other.mouse(QEvent::MouseMove, other.screenPoint(otherTree.nodes[2])));
  EXPECT_EQ(A::selectedNode(other.brevant()), otherTree.nodes[2]);
}

TEST_F(BrevantAnimation, InteractorDestroyedWithItsViewDuringTheAnimation) {
  TestTree otherTree = makeTree(TREE, LABELS);
  NavigatorFixture other(otherTree.graph.get(), 400, 300);
  // Destroys the component while its own press handler is still on the stack. Afterwards b() can't
  // be used, so the checks go through the other view.
  pressAndRunDuring([&] { f.reset(); });
  EXPECT_TRUE(other.mouse(QEvent::MouseMove, other.screenPoint(otherTree.nodes[2])));
  EXPECT_EQ(A::selectedNode(other.brevant()), otherTree.nodes[2]);
}

// --- Without a neighbourhood or a widget -------------------------------------------

TEST_F(BrevantNavigation, AfterClearMouseEventsPass) {
  b().clear();
  EXPECT_FALSE(hover(1));
  EXPECT_FALSE(press(Qt::LeftButton));
  EXPECT_FALSE(press(Qt::LeftButton, Qt::ControlModifier));
  EXPECT_EQ(A::neighborhoodGraph(b()), nullptr);
  // clear() drops the neighbourhood but keeps the centre. Even Control with the left button, which
  // needs no highlight, is passed on without a neighbourhood.
  EXPECT_EQ(A::centralNode(b()), n(0));
}

TEST_F(BrevantNavigation, WithoutAWidgetEventsPassAndTheSlotDoesNothing) {
  b().viewChanged(nullptr);
  QMouseEvent move(QEvent::MouseMove, QPointF(at(1)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent pressed(QEvent::MouseButtonPress, QPointF(at(1)), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
  // Calls the filter directly, so the result doesn't depend on whether it is still installed on
  // the widget.
  EXPECT_FALSE(b().eventFilter(&f->widget(), &move));
  EXPECT_FALSE(b().eventFilter(&f->widget(), &pressed));
  // The neighbourhood stays when the widget is gone, so there are still colours to mark. The slot
  // must not rebuild them without a widget.
  markNeighbourhood();
  QMetaObject::invokeMethod(&b(), "updateNeighborhoodGraph");
  EXPECT_FALSE(rebuilt());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  EXPECT_FALSE(b().eventFilter(&f->widget(), &key));
  EXPECT_FALSE(b().eventFilter(&f->widget(), nullptr));
}

TEST(BrevantFreeFunctions, GetRootNodeClimbsOneLevelAndStaysAtTheRoot) {
  TestTree t = makeTree(TREE);
  EXPECT_EQ(getRootNode(t.nodes[6], t.graph.get()), t.nodes[4]);
  EXPECT_EQ(getRootNode(t.nodes[4], t.graph.get()), t.nodes[1]);
  EXPECT_EQ(getRootNode(t.nodes[0], t.graph.get()), t.nodes[0]);
  // A node the graph doesn't contain is returned as it came, like a root.
  EXPECT_EQ(getRootNode(node(999), t.graph.get()), node(999));
}

TEST(BrevantFreeFunctions, DfsIsPreOrderAndIterative) {
  TestTree t = makeTree(TREE);
  // The result starts with node 3 in it, to show that dfs() appends without clearing and doesn't
  // skip a node already listed: 3 comes first and again at the end.
  std::vector<node> res{t.nodes[3]};
  dfs(t.nodes[0], t.graph.get(), res);
  const std::vector<int> order{3, 0, 1, 4, 6, 5, 2, 3};
  ASSERT_EQ(res.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(res[i], t.nodes[order[i]]) << i;
  // A 1,000,000-node path: deeper than any call stack would take.
  std::unique_ptr<Graph> path(newGraph());
  std::vector<node> added;
  path->addNodes(1000000, &added);
  std::vector<std::pair<node, node>> ends;
  // Links each node to the one added before it, 999,999 edges in all. The only pre-order of such a
  // path is the order in which the nodes were added.
  for (size_t i = 1; i < added.size(); ++i) ends.emplace_back(added[i - 1], added[i]);
  path->addEdges(ends);
  std::vector<node> all;
  dfs(added[0], path.get(), all);
  EXPECT_EQ(all, added);
}

TEST(BrevantFreeFunctions, DiscardFilterSwallowsOnlyMouseEvents) {
  MouseEventDiscardFilter filter;
  const struct {
    QEvent::Type type;
    bool swallowed;
  } cases[] = {{QEvent::MouseButtonPress, true},
               {QEvent::MouseButtonRelease, true},
               {QEvent::MouseButtonDblClick, true},
               {QEvent::MouseMove, true},
               {QEvent::ContextMenu, true},
               {QEvent::Wheel, false},
               {QEvent::KeyPress, false},
               {QEvent::KeyRelease, false},
               {QEvent::Paint, false},
               {QEvent::Timer, false},
               {QEvent::Enter, false},
               {QEvent::HoverMove, false}};
  for (const auto& c : cases) {
    // A bare QEvent that carries nothing but its type. The filter has to decide on the type alone,
    // since a cast to QMouseEvent would be wrong for this object.
    QEvent e(c.type);
    EXPECT_EQ(filter.eventFilter(nullptr, &e), c.swallowed) << c.type;
  }
  // A null event is passed on, and the watched object is null throughout, so the filter may not
  // use either without a check.
  EXPECT_FALSE(filter.eventFilter(nullptr, nullptr));
  EXPECT_EQ(filter.metaObject(), &QObject::staticMetaObject);
}

}  // namespace
}  // namespace vornis
