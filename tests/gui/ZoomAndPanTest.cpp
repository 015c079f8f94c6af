/*
 * Checks camera flights to a target box, first as bare path geometry and then as timed animations
 * on a shown widget. GlSceneZoomAndPan moves the main layer's camera along a path from where it
 * stands, with no widget involved; QtGlSceneZoomAndPanAnimator plays a flight on a widget and
 * blocks until it ends, while events go on being dispatched. Several tests use this by starting a
 * timer first, whose callback acts on the widget in mid-flight. The duration scale is static state
 * shared by the tests, so the fixture sets it before a test and restores it afterwards. The
 * remaining tests cover the mouse and keyboard navigator and the bound on magnification.
 */
#include <gtest/gtest.h>
#include <vornis/AdditionalGlSceneAnimation.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/GlSceneZoomAndPan.h>
#include <vornis/LayoutProperty.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

// Dereferences the layer unchecked, so the scene must be non-null and have a main layer. The
// reference is to the live camera: later moves show through it.
Camera& mainCamera(GlScene* scene) {
  return scene->getLayer(names::MAIN_LAYER)->getCamera();
}

// The camera shows the box centred, filling the viewport in its tighter dimension.
void expectOnBox(const Camera& camera, const BoundingBox& box) {
  EXPECT_NEAR(camera.getCenter().x, box.center().x, 1e-3);
  EXPECT_NEAR(camera.getCenter().y, box.center().y, 1e-3);
  const BoundingBox visible = camera.getVisibleBox();
  // The larger ratio belongs to the dimension that limits the fit. In a 400 x 300 view a 6 x 3 box
  // leaves 6 x 4.5 visible, which gives 1 and 0.67; the maximum is 1 and the height has room to
  // spare.
  const double fitsX = box.width() / visible.width(), fitsY = box.height() / visible.height();
  EXPECT_NEAR(std::max(fitsX, fitsY), 1.0, 1e-3);
}

class CountingAnimation : public AdditionalGlSceneAnimation {
 public:
  // Keeps the step numbers in call order, so a test can see both how many steps ran and which
  // ones.
  void animationStep(int step) override { steps.push_back(step); }
  std::vector<int> steps;
};

class NavigatorInteractor : public GLInteractorComposite {
 public:
  NavigatorInteractor() : GLInteractorComposite(QIcon(), "navigate") {}
  bool isCompatible(const std::string&) const override { return true; }
  // The navigator exists only after this call, so the tests call construct() themselves before
  // handing the interactor to the view.
  void construct() override { push_back(new MousePanNZoomNavigator); }
  VORNIS_PLUGIN_INFORMATION("Navigate", "", "", "", "", "1.0")
};

class Animator : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::ensureApplication();
    // Shortens the flights to a fifth to keep the tests quick. Tests that depend on exact timing
    // set a scale of their own.
    QtGlSceneZoomAndPanAnimator::setDurationScale(0.2);
    // Entry i is the parent of node i, and -1 marks the root: 0 has children 1 and 2, 1 has 3 and
    // 4, and 2 has 5 and 6. Node 3 is thus a leaf.
    graph = guitest::treeFromParents({-1, 0, 0, 1, 1, 2, 2});
    view = std::make_unique<CoravelView>();
    view->setGraph(graph.get());
    guitest::showView(*view, 400, 300);
    widget = view->getGlMainWidget();
  }
  void TearDown() override {
    // The scale is static and would otherwise carry over into the next test.
    QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
    // The view was given a bare pointer to the graph, so it goes first. The widget belongs to the
    // view and mustn't be used after this.
    view.reset();
  }
  std::unique_ptr<Graph> graph;
  std::unique_ptr<CoravelView> view;
  GlMainWidget* widget = nullptr;
  // Larger than the magnification bound (a node of size 1 at a third of the view).
  const BoundingBox target{Coord(3.f, -6.f, 0.f), Coord(9.f, -3.f, 0.f)};
};

}  // namespace

TEST(ZoomAndPanPath, FollowsTheSmoothAndEfficientPath) {
  GlScene scene;
  // A path needs just a scene with a viewport. At 200 x 100 the 2 x 2 box is limited by its
  // height, so 4 x 2 world units are visible.
  scene.setViewport(0, 0, 200, 100);
  Camera& camera = mainCamera(&scene);
  camera.fitBox(BoundingBox(Coord(-1, -1, 0), Coord(1, 1, 0)));
  const double startZoom = camera.getZoomFactor();
  // A far target of the same size: the path zooms out on the way and back in.
  const BoundingBox far(Coord(99, -1, 0), Coord(101, 1, 0));
  GlSceneZoomAndPan path(&scene, far, names::MAIN_LAYER, 10);
  ASSERT_TRUE(path.isUsable());
  EXPECT_GT(path.pathLength(), 0);
  path.moveCameraAt(0.5);
  // Halfway along, the camera must show more than five times the starting extent; a path that
  // merely slid sideways would fail here.
  EXPECT_LT(camera.getZoomFactor(), startZoom / 5);
  // The centre travels from x = 0 to x = 100, so halfway is 50.
  EXPECT_NEAR(camera.getCenter().x, 50, 1e-2);  // symmetric path: halfway at t = 0.5
  // Step 10 of 10 is the end of the path, the same as t = 1.
  path.zoomAndPanAnimationStep(10);
  expectOnBox(camera, far);
  EXPECT_NEAR(camera.getZoomFactor(), startZoom, 1e-6 * startZoom);

  // A linear path keeps the zoom when start and end sizes are equal.
  camera.fitBox(BoundingBox(Coord(-1, -1, 0), Coord(1, 1, 0)));
  // The last argument, false, selects the linear path. The camera was put back on the first box
  // just before, because the flight above had left it on the far one and a path starts from the
  // current camera.
  GlSceneZoomAndPan straight(&scene, far, names::MAIN_LAYER, 10, false);
  straight.moveCameraAt(0.5);
  EXPECT_NEAR(camera.getZoomFactor(), startZoom, 1e-6 * startZoom);
  EXPECT_NEAR(camera.getCenter().x, 50, 1e-3);
}

TEST(ZoomAndPanPath, PureZoomAndUnusableInput) {
  GlScene scene;
  scene.setViewport(0, 0, 100, 100);
  Camera& camera = mainCamera(&scene);
  camera.fitBox(BoundingBox(Coord(-8, -8, 0), Coord(8, 8, 0)));
  const BoundingBox small(Coord(-1, -1, 0), Coord(1, 1, 0));
  GlSceneZoomAndPan zoomIn(&scene, small);
  // Both boxes share a centre, so there is no panning and the length depends on the size ratio
  // alone: 16 / 2 = 8, and ln 8 / sqrt(1.6) is about 1.64.
  EXPECT_NEAR(zoomIn.pathLength(), std::log(8.0) / std::sqrt(1.6), 1e-6);
  zoomIn.moveCameraAt(1.0);
  expectOnBox(camera, small);

  // Three separate reasons to be unusable: a default-constructed box, a layer name the scene
  // doesn't have, and no scene at all.
  EXPECT_FALSE(GlSceneZoomAndPan(&scene, BoundingBox()).isUsable());
  EXPECT_FALSE(GlSceneZoomAndPan(&scene, small, "No such layer").isUsable());
  EXPECT_FALSE(GlSceneZoomAndPan(nullptr, small).isUsable());
  GlSceneZoomAndPan(nullptr, small).moveCameraAt(0.5);  // nothing to move, no crash
}

TEST_F(Animator, EndsOnTheTargetBoxAndStepsTheAdditionalAnimation) {
  QtGlSceneZoomAndPanAnimator animator(widget, target);
  CountingAnimation extra;
  animator.setAdditionalGlSceneAnimation(&extra);
  // Handing over the extra animation also gives it the animator's step count, before the flight
  // starts.
  EXPECT_EQ(extra.getNbAnimationSteps(), animator.getNbAnimationSteps());
  const unsigned long rendersBefore = widget->sceneRenderCount();
  animator.animateZoomAndPan();
  expectOnBox(mainCamera(widget->getScene()), target);
  ASSERT_FALSE(extra.steps.empty());
  // Whatever steps ran in between, the last one must be the final step number, or the extra
  // animation would stop short of its end state.
  EXPECT_EQ(extra.steps.back(), animator.getNbAnimationSteps());
  // Steps may skip numbers but mustn't run backwards.
  EXPECT_TRUE(std::is_sorted(extra.steps.begin(), extra.steps.end()));
  // Every step repainted the scene.
  EXPECT_EQ(widget->sceneRenderCount() - rendersBefore, extra.steps.size());
}

TEST_F(Animator, DurationScaleZeroJumpsInOneStep) {
  // Replaces the 0.2 from SetUp; TearDown restores the scale.
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  QtGlSceneZoomAndPanAnimator animator(widget, target);
  CountingAnimation extra;
  animator.setAdditionalGlSceneAnimation(&extra);
  animator.animateZoomAndPan();
  expectOnBox(mainCamera(widget->getScene()), target);
  // The sole call carries the final step number, not 0 or 1, so the extra animation also lands on
  // its end state.
  EXPECT_EQ(extra.steps, std::vector<int>{animator.getNbAnimationSteps()});
}

TEST_F(Animator, BlocksWhileEventsAreDispatched) {
  bool timerFired = false;
  QTimer::singleShot(10, [&] { timerFired = true; });
  QtGlSceneZoomAndPanAnimator animator(widget, target, 1000);
  // The flight has to outlast the 10 ms timer clearly, or the timer might not fall due during the
  // call.
  ASSERT_GT(animator.animationDuration(), 50);
  QElapsedTimer clock;
  clock.start();
  animator.animateZoomAndPan();
  EXPECT_TRUE(timerFired);  // dispatched during the call
  // Together with the timer check this shows that the call both waits and keeps the event loop
  // turning. The factor 0.9 allows for coarse timers.
  EXPECT_GE(clock.elapsed(), animator.animationDuration() * 0.9);
}

TEST_F(Animator, WheelEventsReachTheWidgetDuringTheAnimation) {
  NavigatorInteractor interactor;
  interactor.construct();
  view->setInteractor(&interactor);
  double zoomDuringAnimation = 0, zoomAfterWheel = 0;
  // Runs inside animateZoomAndPan, from the events it dispatches. Capturing locals by reference
  // works because that call blocks, so they are still in scope.
  QTimer::singleShot(20, [&] {
    Camera& camera = mainCamera(widget->getScene());
    zoomDuringAnimation = camera.getZoomFactor();
    QWheelEvent wheel(QPointF(200, 150), widget->mapToGlobal(QPoint(200, 150)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent synchronously, so the zoom read on the next line already includes this notch and no
    // animation step can come between the two readings.
    QCoreApplication::sendEvent(widget, &wheel);
    zoomAfterWheel = camera.getZoomFactor();
  });
  QtGlSceneZoomAndPanAnimator animator(widget, target, 1000);
  animator.animateZoomAndPan();
  // An angle delta of 120 is one notch, and one notch multiplies the zoom by 1.1.
  EXPECT_NEAR(zoomAfterWheel, zoomDuringAnimation * 1.1, 1e-9 * zoomAfterWheel);
  expectOnBox(mainCamera(widget->getScene()), target);  // the animation still ends on target
  view->setInteractor(nullptr);
}

TEST_F(Animator, ClosingTheWidgetDuringTheAnimationIsSafe) {
  // Closing hides the widget without destroying it, as the view still owns it. The flight
  // therefore runs on to the target and the scene can be read afterwards.
  QTimer::singleShot(20, [&] { widget->close(); });
  QtGlSceneZoomAndPanAnimator animator(widget, target, 1000);
  animator.animateZoomAndPan();
  expectOnBox(mainCamera(widget->getScene()), target);
}

TEST_F(Animator, DeletingTheWidgetDuringTheAnimationEndsIt) {
  auto* own = new GlMainWidget;
  own->getScene()->setBackgroundColor(Color(0, 0, 0));
  own->resize(200, 100);
  own->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(own));
  // The timer is what deletes this widget, so own must not be touched once the animation has
  // returned.
  QTimer::singleShot(20, [&] { delete own; });
  QtGlSceneZoomAndPanAnimator animator(own, target, 1000);
  QElapsedTimer clock;
  clock.start();
  animator.animateZoomAndPan();
  // Returning before the full duration shows that the loop noticed the deletion instead of waiting
  // out its time.
  EXPECT_LT(clock.elapsed(), animator.animationDuration());
  // And an animator on a widget that is already gone does nothing.
  QtGlSceneZoomAndPanAnimator late(nullptr, target);
  late.animateZoomAndPan();
}

TEST_F(Animator, NavigatorZoomsAtTheCursorAndPans) {
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  NavigatorInteractor interactor;
  interactor.construct();
  view->setInteractor(&interactor);
  Camera& camera = mainCamera(widget->getScene());
  const int h = widget->getScene()->getViewport().height;
  // Widget y counts down from the top and viewport y up from the bottom, hence the flip: with a
  // height of 300, widget y 50 becomes 250.
  const Coord window(300.f, static_cast<float>(h - 50), 0.f);  // widget point (300, 50)
  const Coord before = camera.viewportTo3DWorld(window);
  const double zoom = camera.getZoomFactor();
  QWheelEvent wheel(QPointF(300, 50), widget->mapToGlobal(QPoint(300, 50)), QPoint(),
                    QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
  // A delta of -240 is two notches out, so the zoom is divided by 1.1 twice, or 1.21.
  EXPECT_NEAR(camera.getZoomFactor(), zoom / (1.1 * 1.1), 1e-9);
  const Coord after = camera.viewportTo3DWorld(window);
  // The world point under the cursor must stay where it is. The cursor is off-centre on purpose:
  // at the centre, a zoom that ignored it would pass as well.
  EXPECT_NEAR(after.x, before.x, 1e-4);
  EXPECT_NEAR(after.y, before.y, 1e-4);

  // World units per pixel, read after the wheel because zooming changes it.
  const double pixel = camera.getPixelSize();
  const Coord centre = camera.getCenter();
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &left);
  // One key press moves the centre left by a tenth of 300 pixels, that is 30 pixels in world
  // units.
  EXPECT_NEAR(camera.getCenter().x, centre.x - 0.1 * 300 * pixel, 1e-4);
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &plus);
  // Two notches out and one in leave one out: 1.1 / 1.21 = 1 / 1.1. Panning in between hasn't
  // changed the zoom.
  EXPECT_NEAR(camera.getZoomFactor(), zoom / 1.1, 1e-9);

  // A left drag moves the drawing with the mouse.
  const Coord beforeDrag = camera.getCenter();
  const double dragPixel = camera.getPixelSize();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // For a move, Qt reports no causing button and lists the held ones separately, so the left
  // button appears just in the second place.
  QMouseEvent move(QEvent::MouseMove, QPointF(140, 120), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(140, 120), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &move);
  QCoreApplication::sendEvent(widget, &release);
  // The mouse goes 40 pixels right and 20 down. For the drawing to follow, the camera moves the
  // opposite way: left in x, and up in y, since world y grows upwards.
  EXPECT_NEAR(camera.getCenter().x, beforeDrag.x - 40 * dragPixel, 1e-4);
  EXPECT_NEAR(camera.getCenter().y, beforeDrag.y + 20 * dragPixel, 1e-4);
  view->setInteractor(nullptr);
}

namespace {

// The world extent of the shorter viewport side.
double shorterVisibleSide(const Camera& camera) {
  const BoundingBox visible = camera.getVisibleBox();
  return std::min(visible.width(), visible.height());
}

// One target box and node size, with the extent that the shorter side should show at the end of
// the path.
struct CapCase {
  const char* name;
  Size biggestNode;    // given to node 3 (a leaf); the others keep (1, 1, 1)
  float boxHalfWidth;  // the target, centred on the leaf
  double expectedShorterSide;
};

}  // namespace

// The view is 400 x 300: a box fills it when its width spans 4/3 of its
// height; the end view never shows the thickest node (its thinner side)
// bigger than a third of 300 pixels.
TEST_F(Animator, EndViewNeverMagnifiesANodeBeyondAThirdOfTheView) {
  // The bound is three times the thinner side of the thickest node: 1 gives 3, 2 x 4 gives 6, and
  // 40 x 1 gives 3 again. In the last case the box itself is 8 x 6, and its height of 6 exceeds
  // the bound of 3, so the box decides.
  const CapCase cases[] = {
      {"the leaf's own box", Size(1, 1, 1), 0.5f, 3.0},
      {"a thicker node widens the bound by its thinner side", Size(2, 4, 1), 0.5f, 6.0},
      {"a long bar (an icicle's) does not hold the view back", Size(40, 1, 1), 0.5f, 3.0},
      {"a box larger than the bound fits as usual", Size(1, 1, 1), 4.f, 6.0},
  };
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = graph->getProperty<SizeProperty>(names::VIEW_SIZE);
  const Coord leaf = layout->getNodeValue(node(3));
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    size->setNodeValue(node(3), c.biggestNode);
    // Starts each case from the same kind of view, not from where the previous path left the
    // camera.
    view->fitToScene();
    // The factor 0.75 gives the box the 4:3 shape of the view, so it fills both dimensions and its
    // height equals the shorter visible side.
    const Coord half(c.boxHalfWidth, c.boxHalfWidth * 0.75f, 0.f);
    GlSceneZoomAndPan path(widget->getScene(), BoundingBox(leaf - half, leaf + half));
    ASSERT_TRUE(path.isUsable());
    path.moveCameraAt(1.0);
    const Camera& camera = mainCamera(widget->getScene());
    EXPECT_NEAR(camera.getCenter().x, leaf.x, 1e-4);
    EXPECT_NEAR(camera.getCenter().y, leaf.y, 1e-4);
    EXPECT_NEAR(shorterVisibleSide(camera), c.expectedShorterSide, 1e-4);
    // Despite its name, the value is compared with the shorter side, not with the horizontal
    // extent.
    EXPECT_NEAR(path.endVisibleWidth(), c.expectedShorterSide, 1e-4);
  }
  size->setNodeValue(node(3), Size(1, 1, 1));

  // As drawn: the leaf, centred, spans a third of the 300 pixels.
  view->fitToScene();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  QtGlSceneZoomAndPanAnimator flight(
      widget, BoundingBox(leaf - Coord(0.5f, 0.5f, 0.f), leaf + Coord(0.5f, 0.5f, 0.f)));
  flight.animateZoomAndPan();
  const QImage frame = widget->grabFrame();
  // Matched with a tolerance of 40 below, so that slight differences in the rendered colour don't
  // cut the run short.
  const QRgb nodeColour = qRgb(106, 160, 222);
  // The run of node colour through the centre (a sibling may show beside it).
  int left = 200, right = 200;
  while (left > 0 && guitest::near(frame.pixel(left - 1, 150), nodeColour, 40)) --left;
  while (right < frame.width() && guitest::near(frame.pixel(right, 150), nodeColour, 40)) ++right;
  // The scan starts at (200, 150), the middle of the frame, with left inclusive and right
  // exclusive. A leaf 1 unit wide with 3 units visible over 300 pixels should cover 100; the
  // margin of 6 allows for blurred edges.
  const int covered = right - left;
  EXPECT_NEAR(covered, 100, 6);
}

namespace {

// A target with the velocity passed along with it; the velocity differs between cases to show that
// it leaves the timing alone.
struct DurationCase {
  const char* name;
  BoundingBox target;
  double velocity;
};

}  // namespace

// A flight lasts the duration its caller gives, whether it crosses the tree
// or moves a little; velocity changes nothing in the timing.
TEST_F(Animator, AFlightTakesItsDurationWhateverItsLength) {
  // With a scale of 1 the requested duration can be compared exactly with the reported one.
  QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
  const DurationCase cases[] = {
      {"short", BoundingBox(Coord(-2.f, -4.f, 0.f), Coord(2.f, -1.f, 0.f)), 1.1},
      {"long", BoundingBox(Coord(5000.f, -4.f, 0.f), Coord(5008.f, 2.f, 0.f)), 1.1},
      {"long, slow velocity", BoundingBox(Coord(-5000.f, 8.f, 0.f), Coord(-4992.f, 14.f, 0.f)),
       0.01},
  };
  constexpr double duration = 400;
  double shortest = 1e9, longest = 0;
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the flights a common starting view, so that their path lengths can be compared.
    view->fitToScene();
    QtGlSceneZoomAndPanAnimator animator(widget, c.target, duration, names::MAIN_LAYER, true,
                                         c.velocity);
    EXPECT_EQ(animator.animationDuration(), duration);
    shortest = std::min(shortest, animator.pathLength());
    longest = std::max(longest, animator.pathLength());
    CountingAnimation extra;
    animator.setAdditionalGlSceneAnimation(&extra);
    QElapsedTimer clock;
    clock.start();
    animator.animateZoomAndPan();
    const double elapsed = clock.elapsed();
    EXPECT_GE(elapsed, duration);
    // The upper limit is loose, 400 * 1.5 + 100 = 700 ms, to leave room for a busy machine. The
    // lower one is strict.
    EXPECT_LE(elapsed, duration * 1.5 + 100);
    expectOnBox(mainCamera(widget->getScene()), c.target);
    ASSERT_FALSE(extra.steps.empty());
    EXPECT_EQ(extra.steps.back(), animator.getNbAnimationSteps());
  }
  // Guards the test itself: with paths of similar length, equal durations would prove nothing.
  EXPECT_GT(longest, 5 * shortest);  // the cases really differ in length
}

namespace {

// A negative notch count zooms out; the total is notches times events.
struct BatchCase {
  const char* name;
  bool posted;  // queued as from the window system, rather than sent one by one
  int notches;  // per event
  int events;
};

}  // namespace

// A batch of wheel events moves the camera by every notch at once and
// renders the scene once, after the batch.
TEST_F(Animator, AWheelBatchZoomsByEveryNotchAndRendersOnce) {
  const BatchCase cases[] = {
      {"40 notches sent", false, 1, 40},
      {"40 notches posted", true, 1, 40},
      {"25 double notches out, posted", true, -2, 25},
  };
  NavigatorInteractor interactor;
  interactor.construct();
  view->setInteractor(&interactor);
  Camera& camera = mainCamera(widget->getScene());
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    view->fitToScene();
    // Drawing and then processing events settles repaints left from fitToScene, so the render
    // count read below starts from rest.
    widget->draw();
    QApplication::processEvents();
    const double zoom = camera.getZoomFactor();
    const unsigned long renders = widget->sceneRenderCount();
    for (int i = 0; i < c.events; ++i) {
      // Allocated on the heap because postEvent takes ownership and deletes the event after
      // delivery. sendEvent does not, hence the delete in the other branch.
      auto* wheel = new QWheelEvent(QPointF(200, 150), widget->mapToGlobal(QPoint(200, 150)),
                                    QPoint(), QPoint(0, 120 * c.notches), Qt::NoButton,
                                    Qt::NoModifier, Qt::NoScrollPhase, false);
      if (c.posted) {
        QCoreApplication::postEvent(widget, wheel);
      } else {
        QCoreApplication::sendEvent(widget, wheel);
        delete wheel;
      }
    }
    EXPECT_EQ(widget->sceneRenderCount(), renders);  // nothing rendered while the batch comes in
    // Two turns of the event loop: a request posted while posted events are
    // delivered waits for the next turn.
    QApplication::processEvents();
    QApplication::processEvents();
    // 40 single notches give 1.1^40, about 45 times the zoom; 25 double notches out give 1.1^-50,
    // about 1/117. A dropped or merged notch would miss this by at least a tenth.
    const double expected = zoom * std::pow(1.1, c.notches * c.events);
    EXPECT_NEAR(camera.getZoomFactor(), expected, 1e-9 * expected);
    // Exactly one more: none would leave the picture stale, and one per event would make long
    // batches slow.
    EXPECT_EQ(widget->sceneRenderCount(), renders + 1);
  }
  view->setInteractor(nullptr);
}
