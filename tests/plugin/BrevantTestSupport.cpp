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
  // Qt runs the filter installed last first, so the spy is reached only by events that the filters
  // installed after it have let through.
  widget().installEventFilter(&eventSpy);
  coravel->setInteractor(navigator.get());
  widget().resize(width, height);
  widget().show();
  // Delivers the pending show and resize events now, so that they do not arrive in the middle of a
  // test.
  QApplication::processEvents();
}

NavigatorFixture::~NavigatorFixture() {
  // The view is null here after destroyView. The fixture owns the interactor and gave the view
  // only a plain pointer, so it detaches the interactor, deletes the view and deletes the
  // interactor last.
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
  // A Qt move event names no button of its own. For other types the first held button in the order
  // left, right, middle is used, and left when none is held, as in a plain release.
  if (type != QEvent::MouseMove)
    button = (buttons & Qt::LeftButton)     ? Qt::LeftButton
             : (buttons & Qt::RightButton)  ? Qt::RightButton
             : (buttons & Qt::MiddleButton) ? Qt::MiddleButton
                                            : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), button, buttons, modifiers);
  // An unchanged count after sendEvent means that a filter ahead of the spy returned true. The spy
  // must still be installed for this to hold.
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

namespace {

// Widget pixels (y from the top) of a set of nodes as drawn.
struct PixelBox {
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, largestNode = 0;
  void add(double ax, double ay, double bx, double by) {
    minX = std::min({minX, ax, bx});
    maxX = std::max({maxX, ax, bx});
    minY = std::min({minY, ay, by});
    maxY = std::max({maxY, ay, by});
    largestNode = std::max({largestNode, std::abs(ax - bx), std::abs(ay - by)});
  }
  std::string text() const {
    std::ostringstream out;
    out << "x " << minX << ".." << maxX << ", y " << minY << ".." << maxY;
    return out.str();
  }
};

}  // namespace

::testing::AssertionResult NavigatorFixture::framedForChildren(node top) {
  Graph* g = coravel->graph();
  auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = g->getProperty<SizeProperty>(names::VIEW_SIZE);
  const double W = widget().width(), H = widget().height();
  const double left = 0.05 * W, right = 0.95 * W, topEdge = 0.05 * H;
  const double band = H - (40 + widget().height() / 20);  // the bar's band starts below this
  const double bottom = band - 0.05 * H;
  // The whole subtree, its row (top and its children), its first three and
  // its first fourteen levels.
  PixelBox subtree, row, levels, deepLevels, kids, centre;
  std::vector<node> nodes;
  dfs(top, g, nodes);
  std::vector<node> children;
  forEach(g->getOutNodes(top), [&](node n) { children.push_back(n); });
  for (node n : nodes) {
    const Coord c = layout->getNodeValue(n);
    // Sizes of another type are no sizes: the nodes count as points.
    const Size s = size ? size->getNodeValue(n) : Size(0, 0, 0);
    QPoint a, b;
    if (!widget().worldToWidget(c - Coord(s.getW() / 2, s.getH() / 2, 0), a) ||
        !widget().worldToWidget(c + Coord(s.getW() / 2, s.getH() / 2, 0), b))
      return ::testing::AssertionFailure() << "node " << n.id << " does not project";
    subtree.add(a.x(), a.y(), b.x(), b.y());
    node up = n;
    int depth = 0;
    while (up != top && depth < 14) up = getRootNode(up, g), ++depth;
    if (depth < 3) levels.add(a.x(), a.y(), b.x(), b.y());
    if (depth < 14) deepLevels.add(a.x(), a.y(), b.x(), b.y());
    const bool child = std::find(children.begin(), children.end(), n) != children.end();
    if (n == top || child) row.add(a.x(), a.y(), b.x(), b.y());
    if (child) kids.add(a.x(), a.y(), b.x(), b.y());
    if (n == top) centre.add(a.x(), a.y(), b.x(), b.y());
  }
  // A level step from top to its children taller than the free area leaves
  // top above it: the children's row comes first.
  const bool topAbove =
      !children.empty() && kids.minY - centre.minY > bottom - topEdge && centre.maxY < topEdge;
  if (topAbove) row = kids;
  std::ostringstream where;
  where << "subtree of " << nodes.size() << " nodes at " << subtree.text() << ", row at "
        << row.text() << "; free area x " << left << ".." << right << ", y " << topEdge << ".."
        << bottom << " (bar band from " << band << ")";
  const double slack = 2;
  // The row is always whole in the free area, never under the bar.
  if (row.maxY >= band)
    return ::testing::AssertionFailure() << "row under the depth bar: " << where.str();
  if (row.minX < left - slack || row.maxX > right + slack || row.minY < topEdge - slack ||
      row.maxY > bottom + slack)
    return ::testing::AssertionFailure() << "row outside the free area: " << where.str();
  // A node the host stops magnifying at spans a third of the smaller side.
  const bool capped = subtree.largestNode >= std::min(right - left, bottom - topEdge) / 3 - slack;
  const bool whole = subtree.minX >= left - slack && subtree.maxX <= right + slack &&
                     subtree.minY >= topEdge - slack && subtree.maxY <= bottom + slack;
  if (whole) {
    // Framed whole, as a fit of the subtree's box: centred, filling the free area.
    if (std::abs((subtree.minX + subtree.maxX) / 2 - (left + right) / 2) > slack ||
        std::abs((subtree.minY + subtree.maxY) / 2 - (topEdge + bottom) / 2) > slack)
      return ::testing::AssertionFailure() << "not centred: " << where.str();
    const bool tight = subtree.maxX - subtree.minX >= right - left - 2 * slack ||
                       subtree.maxY - subtree.minY >= bottom - topEdge - 2 * slack;
    if (!tight && !capped) return ::testing::AssertionFailure() << "not filling: " << where.str();
    return ::testing::AssertionSuccess();
  }
  // Larger than the frame: zoomed for the row, which fills the width unless
  // the first levels (fourteen, or the row itself) fill the height first or
  // the host's cap stops it.
  const bool rowFills = row.maxX - row.minX >= right - left - 2 * slack;
  const double freeHeight = bottom - topEdge - 2 * slack;
  const bool levelsFill = levels.maxY - levels.minY >= freeHeight ||
                          deepLevels.maxY - deepLevels.minY >= freeHeight ||
                          row.maxY - row.minY >= freeHeight;
  // A row of a few children stops at a label's room each or marks 32 px high.
  const bool roomy = !children.empty() && (row.maxX - row.minX >= 60.0 * children.size() - slack ||
                                           kids.maxY - kids.minY >= 32 - slack);
  if (!rowFills && !levelsFill && !capped && !roomy)
    return ::testing::AssertionFailure() << "the row does not fill the view: " << where.str();
  // A subtree running out at the bottom keeps its top node at the top.
  if (!topAbove && subtree.maxY > bottom + slack && std::abs(row.minY - topEdge) > slack)
    return ::testing::AssertionFailure() << "the centre is not at the top: " << where.str();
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
