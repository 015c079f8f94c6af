#include "BrevantTestSupport.h"

#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <sstream>
#include "TestApplication.h"

namespace vornis {

QApplication& testApplication() {
  return testsupport::testApplication();
}

TestTree makeTree(const std::vector<int>& parents, const std::vector<std::string>& labels) {
  TestTree tree;
  tree.graph.reset(newGraph());
  auto* label = tree.graph->getProperty<StringProperty>(names::VIEW_LABEL);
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
  auto* layout = coravel->graph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  Coord window = widget()
                     .getScene()
                     ->getLayer(names::MAIN_LAYER)
                     ->getCamera()
                     .worldTo2DViewport(layout->getNodeValue(n));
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

bool NavigatorFixture::key(int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  const int before = eventSpy.count(QEvent::KeyPress);
  QCoreApplication::sendEvent(&widget(), &event);
  return eventSpy.count(QEvent::KeyPress) == before;
}

::testing::AssertionResult NavigatorFixture::framedInFreeArea(node top) {
  Graph* g = coravel->graph();
  auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
  const double W = widget().width(), H = widget().height();
  const double left = 0.05 * W, right = 0.95 * W, topEdge = 0.05 * H;
  const double band = H - (40 + widget().height() / 20);  // the bar's band starts below this
  const double bottom = band - 0.05 * H;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, largestNode = 0;
  std::vector<node> nodes;
  dfs(top, g, nodes);
  for (node n : nodes) {
    const Coord c = layout->getNodeValue(n);
    // Sizes of another type are no sizes: the nodes count as points.
    const Size s = size ? size->getNodeValue(n) : Size(0, 0, 0);
    QPoint a, b;
    if (!widget().worldToWidget(c - Coord(s.getW() / 2, s.getH() / 2, 0), a) ||
        !widget().worldToWidget(c + Coord(s.getW() / 2, s.getH() / 2, 0), b))
      return ::testing::AssertionFailure() << "node " << n.id << " does not project";
    minX = std::min({minX, double(a.x()), double(b.x())});
    maxX = std::max({maxX, double(a.x()), double(b.x())});
    minY = std::min({minY, double(a.y()), double(b.y())});
    maxY = std::max({maxY, double(a.y()), double(b.y())});
    largestNode =
        std::max({largestNode, std::abs(double(a.x() - b.x())), std::abs(double(a.y() - b.y()))});
  }
  std::ostringstream where;
  where << "subtree of " << nodes.size() << " nodes at x " << minX << ".." << maxX << ", y " << minY
        << ".." << maxY << "; free area x " << left << ".." << right << ", y " << topEdge << ".."
        << bottom << " (bar band from " << band << ")";
  const double slack = 2;
  if (maxY >= band) return ::testing::AssertionFailure() << "under the depth bar: " << where.str();
  if (minX < left - slack || maxX > right + slack || minY < topEdge - slack ||
      maxY > bottom + slack)
    return ::testing::AssertionFailure() << "outside the free area: " << where.str();
  if (std::abs((minX + maxX) / 2 - (left + right) / 2) > slack ||
      std::abs((minY + maxY) / 2 - (topEdge + bottom) / 2) > slack)
    return ::testing::AssertionFailure() << "not centred: " << where.str();
  // A subtree smaller than the magnification cap (a leaf) is framed with its
  // node at a third of the free area's smaller side.
  const bool capped = largestNode >= std::min(right - left, bottom - topEdge) / 3 - slack;
  const bool tight =
      maxX - minX >= right - left - 2 * slack || maxY - minY >= bottom - topEdge - 2 * slack;
  if (!tight && !capped) return ::testing::AssertionFailure() << "not filling: " << where.str();
  return ::testing::AssertionSuccess();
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
