// The camera stays finite and keeps the scene within reach: setters ignore
// what is not a number, zoom and centre stay within their bounds, and after
// any storm of wheel notches a fit shows the whole tree again.
#include <gtest/gtest.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/GlSceneZoomAndPan.h>
#include <vornis/LayoutProperty.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <limits>
#include "GuiTestSupport.h"

using namespace vornis;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr float FNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float FINF = std::numeric_limits<float>::infinity();

bool finite(const Coord& c) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
}

void expectFinite(const Camera& camera) {
  EXPECT_TRUE(finite(camera.getCenter()));
  EXPECT_TRUE(finite(camera.getEye()));
  EXPECT_TRUE(finite(camera.getUp()));
  EXPECT_TRUE(std::isfinite(camera.getZoomFactor()));
  EXPECT_TRUE(std::isfinite(camera.getSceneRadius()));
  EXPECT_GE(camera.getZoomFactor(), Camera::MIN_ZOOM_FACTOR);
  EXPECT_LE(camera.getZoomFactor(), Camera::MAX_ZOOM_FACTOR);
  for (float v : camera.getProjectionMatrix()) EXPECT_TRUE(std::isfinite(v));
  for (float v : camera.getModelviewMatrix()) EXPECT_TRUE(std::isfinite(v));
}

Camera fittedCamera() {
  Camera camera;
  camera.setViewport(Viewport(0, 0, 400, 300));
  camera.fitBox(BoundingBox(Coord(-10, -5, 0), Coord(10, 5, 0)));
  return camera;
}

bool sameCamera(const Camera& a, const Camera& b) {
  return a.getCenter() == b.getCenter() && a.getEye() == b.getEye() && a.getUp() == b.getUp() &&
         a.getZoomFactor() == b.getZoomFactor() && a.getSceneRadius() == b.getSceneRadius();
}

// A box with exactly these corners (the corner constructor drops NaN).
BoundingBox box(const Coord& min, const Coord& max) {
  BoundingBox b;
  b.min = min;
  b.max = max;
  return b;
}

struct IgnoredInput {
  const char* name;
  std::function<void(Camera&)> apply;
};

}  // namespace

TEST(CameraBounds, SettersIgnoreWhatIsNotAFiniteValue) {
  const IgnoredInput inputs[] = {
      {"zoom NaN", [](Camera& c) { c.setZoomFactor(NaN); }},
      {"zoom +inf", [](Camera& c) { c.setZoomFactor(INF); }},
      {"zoom 0", [](Camera& c) { c.setZoomFactor(0); }},
      {"zoom negative", [](Camera& c) { c.setZoomFactor(-2); }},
      {"radius NaN", [](Camera& c) { c.setSceneRadius(NaN); }},
      {"radius -inf", [](Camera& c) { c.setSceneRadius(-INF); }},
      {"radius 0", [](Camera& c) { c.setSceneRadius(0); }},
      {"centre NaN", [](Camera& c) { c.setCenter(Coord(FNaN, 0, 0)); }},
      {"centre inf", [](Camera& c) { c.setCenter(Coord(0, FINF, 0)); }},
      {"eye NaN", [](Camera& c) { c.setEye(Coord(0, 0, FNaN)); }},
      {"eye on the centre", [](Camera& c) { c.setEye(c.getCenter()); }},
      {"up inf", [](Camera& c) { c.setUp(Coord(-FINF, 0, 0)); }},
      {"up zero", [](Camera& c) { c.setUp(Coord(0, 0, 0)); }},
      {"fit NaN box", [](Camera& c) { c.fitBox(box(Coord(FNaN, 0, 0), Coord(1, 1, 0))); }},
      {"fit infinite box", [](Camera& c) { c.fitBox(box(Coord(-FINF, 0, 0), Coord(FINF, 1, 0))); }},
  };
  for (const IgnoredInput& input : inputs) {
    SCOPED_TRACE(input.name);
    const Camera before = fittedCamera();
    Camera camera = before;
    input.apply(camera);
    EXPECT_TRUE(sameCamera(camera, before));
  }
}

TEST(CameraBounds, ZoomAndCentreAreClampedToTheirReach) {
  Camera camera = fittedCamera();
  const double radius = camera.getSceneRadius();
  camera.setZoomFactor(1e124);
  EXPECT_EQ(camera.getZoomFactor(), Camera::MAX_ZOOM_FACTOR);
  EXPECT_NEAR(camera.getVisibleBox().height(), Camera::MIN_VISIBLE_SHARE * radius,
              1e-3 * Camera::MIN_VISIBLE_SHARE * radius);
  camera.setZoomFactor(1e-300);
  EXPECT_EQ(camera.getZoomFactor(), Camera::MIN_ZOOM_FACTOR);
  EXPECT_NEAR(camera.getVisibleBox().height(), Camera::MAX_VISIBLE_SHARE * radius,
              1e-3 * Camera::MAX_VISIBLE_SHARE * radius);

  // The centre goes at most MAX_CENTRE_OFFSET radii from the fitted box's centre, per
  // axis; the eye follows it, so the view direction is kept.
  const Coord direction = camera.getEye() - camera.getCenter();
  const float reach = static_cast<float>(Camera::MAX_CENTRE_OFFSET * radius);
  camera.setCenter(Coord(3e38f, -3e38f, 5.f));
  EXPECT_FLOAT_EQ(camera.getCenter().x, reach);
  EXPECT_FLOAT_EQ(camera.getCenter().y, -reach);
  EXPECT_FLOAT_EQ(camera.getCenter().z, 5.f);
  EXPECT_TRUE(Coord(camera.getEye() - camera.getCenter()) == direction);
  expectFinite(camera);
  // Within reach, the centre is taken as given.
  camera.setCenter(Coord(1234.5f, -6.f, 0.f));
  EXPECT_TRUE(camera.getCenter() == Coord(1234.5f, -6.f, 0.f));
  // A smaller radius shortens the reach at once.
  camera.setCenter(Coord(reach, 0.f, 0.f));
  camera.setSceneRadius(radius / 100);
  EXPECT_FLOAT_EQ(camera.getCenter().x, reach / 100);
  camera.setSceneRadius(1e300);
  EXPECT_EQ(camera.getSceneRadius(), Camera::MAX_SCENE_RADIUS);
  expectFinite(camera);
}

namespace {

class NavigatorInteractor : public GLInteractorComposite {
 public:
  NavigatorInteractor() : GLInteractorComposite(QIcon(), "navigate") {}
  bool isCompatible(const std::string&) const override { return true; }
  void construct() override { push_back(new MousePanNZoomNavigator); }
  VORNIS_PLUGIN_INFORMATION("Navigate", "", "", "", "", "1.0")
};

struct Storm {
  const char* name;
  std::vector<std::pair<int, int>> bursts;  // (notches per event, events); + zooms in
};

class WheelStorm : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::ensureApplication();
    graph = guitest::treeFromParents({-1, 0, 0, 1, 1, 2, 2, 2, 5, 5});
    view = std::make_unique<CoravelView>();
    view->setGraph(graph.get());
    guitest::showView(*view, 400, 300);
    widget = view->getGlMainWidget();
    interactor.construct();
    view->setInteractor(&interactor);
  }
  void TearDown() override { view->setInteractor(nullptr); }

  Camera& camera() { return widget->getScene()->getLayer(names::MAIN_LAYER)->getCamera(); }
  Coord nodeAt(unsigned id) {
    return graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(node(id));
  }
  void wheel(QPoint at, int notches) {
    QWheelEvent e(QPointF(at), widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &e);
  }
  // Every node's centre is inside the visible box.
  bool wholeTreeVisible() {
    const BoundingBox visible = camera().getVisibleBox();
    for (unsigned id = 0; id < graph->numberOfNodes(); ++id) {
      const Coord c = nodeAt(id);
      if (c.x < visible.min.x || c.x > visible.max.x || c.y < visible.min.y || c.y > visible.max.y)
        return false;
    }
    return true;
  }

  std::unique_ptr<Graph> graph;
  std::unique_ptr<CoravelView> view;
  GlMainWidget* widget = nullptr;
  NavigatorInteractor interactor;
};

}  // namespace

// Wheel storms at the root: the camera stays finite, the root stays under
// the cursor and on screen, and both the window's fit and a flight onto the
// whole tree (the navigator's climb to the root) bring the tree back.
TEST_F(WheelStorm, TheCameraStaysFiniteAndTheTreeComesBack) {
  const Storm storms[] = {
      {"3,000 notches out and back", {{-1, 3000}, {1, 3000}}},
      {"3,000 notches in and back", {{1, 3000}, {-1, 3000}}},
      {"3,000 notches in", {{1, 3000}}},
      {"a few huge deltas out", {{-2000, 5}}},
      {"a few huge deltas in", {{2000, 5}}},
  };
  const Camera fitted = camera();
  ASSERT_TRUE(wholeTreeVisible());
  const QRgb nodeColour = qRgb(106, 160, 222);
  for (const Storm& storm : storms) {
    SCOPED_TRACE(storm.name);
    view->fitToScene();
    const Coord root = nodeAt(0);
    const QPoint cursor = guitest::widgetPoint(widget, root.x, root.y);
    for (const auto& burst : storm.bursts)
      for (int i = 0; i < burst.second; ++i) wheel(cursor, burst.first);
    QApplication::processEvents();
    expectFinite(camera());
    EXPECT_LT(camera().getZoomFactor(), 1e124);
    // The root is still where the wheel turned, and drawn there.
    const Coord under = camera().viewportTo3DWorld(
        Coord(cursor.x() + 0.5f, widget->getScene()->getViewport().height - cursor.y() - 0.5f, 0));
    const double tolerance = std::max(0.5, 2 * camera().getPixelSize());
    EXPECT_NEAR(under.x, root.x, tolerance);
    EXPECT_NEAR(under.y, root.y, tolerance);
    if (camera().getZoomFactor() > fitted.getZoomFactor()) {
      const QImage frame = widget->grabFrame();
      EXPECT_TRUE(guitest::near(frame.pixel(cursor), nodeColour, 40));
    }

    // A flight onto the whole tree, from wherever the storm left the camera.
    const Camera stormed = camera();
    GlSceneZoomAndPan climb(widget->getScene(),
                            widget->getScene()->getGlGraphComposite()->getBoundingBox());
    ASSERT_TRUE(climb.isUsable());
    for (int step = 0; step <= 10; ++step) {
      climb.moveCameraAt(step / 10.0);
      expectFinite(camera());
    }
    EXPECT_TRUE(wholeTreeVisible());

    // The fit gives the very camera of the start.
    camera() = stormed;
    view->fitToScene();
    EXPECT_TRUE(sameCamera(camera(), fitted));
    EXPECT_TRUE(wholeTreeVisible());
  }
}

namespace {

struct PanStorm {
  const char* name;
  Qt::Key key;
  int presses;
};

}  // namespace

// Far out, every arrow press pans by a million radii: the centre stops at
// its reach from the tree, and a fit brings the tree back.
TEST_F(WheelStorm, PansStopWithinReachOfTheTree) {
  const PanStorm storms[] = {
      {"left", Qt::Key_Left, 3000},
      {"up", Qt::Key_Up, 3000},
      {"right", Qt::Key_Right, 50},
  };
  const Camera fitted = camera();
  for (const PanStorm& storm : storms) {
    SCOPED_TRACE(storm.name);
    view->fitToScene();
    for (int i = 0; i < 3000; ++i) wheel(QPoint(200, 150), -1);
    for (int i = 0; i < storm.presses; ++i) {
      QKeyEvent press(QEvent::KeyPress, storm.key, Qt::NoModifier);
      QCoreApplication::sendEvent(widget, &press);
    }
    QApplication::processEvents();
    expectFinite(camera());
    const double reach = Camera::MAX_CENTRE_OFFSET * camera().getSceneRadius();
    const Coord home = camera().getHome();
    EXPECT_LE(std::fabs(camera().getCenter().x - home.x), reach * (1 + 1e-6));
    EXPECT_LE(std::fabs(camera().getCenter().y - home.y), reach * (1 + 1e-6));
    EXPECT_GT(std::hypot(camera().getCenter().x - home.x, camera().getCenter().y - home.y),
              reach / 2);  // the presses did go far
    view->fitToScene();
    EXPECT_TRUE(sameCamera(camera(), fitted));
    EXPECT_TRUE(wholeTreeVisible());
  }
}
