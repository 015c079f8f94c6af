#include "GuiTestSupport.h"
#include <gtest/gtest.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <QApplication>
#include <QTest>
#include <cstdlib>

namespace guitest {

void ensureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vornis-gui-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

std::unique_ptr<vornis::Graph> treeFromParents(const std::vector<int>& parents) {
  std::unique_ptr<vornis::Graph> g(vornis::newGraph());
  std::vector<vornis::node> nodes;
  g->addNodes(static_cast<unsigned>(parents.size()), &nodes);
  std::vector<std::pair<vornis::node, vornis::node>> ends;
  for (size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) ends.emplace_back(nodes[parents[i]], nodes[i]);
  g->addEdges(ends);
  return g;
}

void showView(vornis::CoravelView& view, int width, int height) {
  vornis::GlMainWidget* w = view.getGlMainWidget();
  w->resize(width, height);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  QApplication::processEvents();
  view.fitToScene();
  w->draw();
}

QPoint widgetPoint(vornis::GlMainWidget* widget, float x, float y) {
  const vornis::Camera& camera = widget->getScene()->getLayer("Main")->getCamera();
  const vornis::Coord window = camera.worldTo2DViewport(vornis::Coord(x, y, 0.f));
  const int height = widget->getScene()->getViewport().height;
  return QPoint(static_cast<int>(window.x), height - 1 - static_cast<int>(window.y));
}

bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace guitest
