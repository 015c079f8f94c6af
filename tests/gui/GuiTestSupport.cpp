/*
 * Gives the GUI tests their shared steps: bringing a view on screen with its drawing fitted, and
 * turning a world point into the widget pixel where it shows. Such a pixel holds only for the
 * camera and viewport at the time of the call, so ask again after a fit or resize.
 */
#include "GuiTestSupport.h"
#include <gtest/gtest.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Names.h>
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include "TestApplication.h"
#include "TestTrees.h"

namespace guitest {

void ensureApplication() {
  vornis::testsupport::testApplication();
}

std::unique_ptr<vornis::Graph> treeFromParents(const std::vector<int>& parents) {
  return vornis::testsupport::treeFromParents(parents);
}

void showView(vornis::CoravelView& view, int width, int height) {
  vornis::GlMainWidget* w = view.getGlMainWidget();
  w->resize(width, height);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  // Pending show and resize events run first, so that the fit works with the final size.
  QApplication::processEvents();
  view.fitToScene();
  w->draw();
}

QPoint widgetPoint(vornis::GlMainWidget* widget, float x, float y) {
  const vornis::Camera& camera =
      widget->getScene()->getLayer(vornis::names::MAIN_LAYER)->getCamera();
  const vornis::Coord window = camera.worldTo2DViewport(vornis::Coord(x, y, 0.f));
  const int height = widget->getScene()->getViewport().height;
  // The camera's y counts up from the bottom: at height 300, a window.y of 280.6 gives 19.
  return QPoint(static_cast<int>(window.x), height - 1 - static_cast<int>(window.y));
}

bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace guitest
