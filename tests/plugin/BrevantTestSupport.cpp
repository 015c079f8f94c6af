#include "BrevantTestSupport.h"

#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <vornis/StringProperty.h>
#include <QMouseEvent>
#include <cmath>

namespace vornis {

QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "brevant-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TestTree makeTree(const std::vector<int>& parents, const std::vector<std::string>& labels) {
  TestTree tree;
  tree.graph.reset(newGraph());
  auto* label = tree.graph->getProperty<StringProperty>("viewLabel");
  for (std::size_t i = 0; i < parents.size(); ++i) {
    tree.nodes.push_back(tree.graph->addNode());
    label->setNodeValue(tree.nodes.back(), i < labels.size() ? labels[i] : "n" + std::to_string(i));
  }
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) tree.graph->addEdge(tree.nodes[parents[i]], tree.nodes[i]);
  return tree;
}

NavigatorFixture::NavigatorFixture(Graph* graph, int width, int height) {
  testApplication();
  coravel = std::make_unique<CoravelView>();
  coravel->setGraph(graph);
  navigator = std::make_unique<BrevantInteractor>(nullptr);
  navigator->construct();
  widget().installEventFilter(&eventSpy);
  coravel->setInteractor(navigator.get());
  widget().resize(width, height);
  widget().show();
  QApplication::processEvents();
}

NavigatorFixture::~NavigatorFixture() {
  if (coravel) coravel->setInteractor(nullptr);
  coravel.reset();
  navigator.reset();
}

GlMainWidget& NavigatorFixture::widget() {
  return *coravel->getGlMainWidget();
}

Brevant& NavigatorFixture::brevant() {
  return *qobject_cast<Brevant*>(navigator->components().at(1));
}

void NavigatorFixture::destroyView() {
  coravel.reset();
}

}  // namespace vornis

namespace vornis {

void NavigatorFixture::removePanAndZoom() {
  navigator->stopFiltering(navigator->components().at(0));
}

QPoint NavigatorFixture::screenPoint(node n) {
  auto* layout = coravel->graph()->getProperty<LayoutProperty>("viewLayout");
  Coord window =
      widget().getScene()->getLayer("Main")->getCamera().worldTo2DViewport(layout->getNodeValue(n));
  return QPoint(static_cast<int>(std::lround(window.x)),
                widget().height() - static_cast<int>(std::lround(window.y)));
}

bool NavigatorFixture::mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers) {
  Qt::MouseButton button = Qt::NoButton;
  if (type != QEvent::MouseMove)
    button = (buttons & Qt::LeftButton)     ? Qt::LeftButton
             : (buttons & Qt::RightButton)  ? Qt::RightButton
             : (buttons & Qt::MiddleButton) ? Qt::MiddleButton
                                            : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), button, buttons, modifiers);
  const int before = eventSpy.count(type);
  QCoreApplication::sendEvent(&widget(), &event);
  return eventSpy.count(type) == before;
}

bool EventSpy::eventFilter(QObject*, QEvent* e) {
  seen.push_back(e->type());
  return false;
}

int EventSpy::count(QEvent::Type type) const {
  int n = 0;
  for (QEvent::Type t : seen) n += t == type;
  return n;
}

}  // namespace vornis
