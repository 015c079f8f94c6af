#include "HoverCard.h"

#include <vornis/Camera.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlLabel.h>
#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/PluginLister.h>
#include <vornis/SelectedEntity.h>
#include <vornis/StringProperty.h>
#include <QMouseEvent>
#include <cmath>

using namespace vornis;

namespace {

const char* const LEAF_COUNT = "Leaf Count";  // the example algorithm plugin
const char* const LEAF_COUNT_PROPERTY = "leafCount";

// The card: a box in the top-left corner, widget pixels.
constexpr int CARD_MARGIN = 8;
constexpr int CARD_WIDTH = 320;
constexpr int CARD_HEIGHT = 28;
const Color CARD_FILL(255, 255, 240, 230);
const Color CARD_TEXT(0, 0, 0, 255);

}  // namespace

void HoverCard::viewChanged(View* view) {
  // The graph bound so far may be gone already: nothing of it is touched.
  hovered = node();
  auto* mainView = dynamic_cast<GlMainView*>(view);
  widget = mainView ? mainView->getGlMainWidget() : nullptr;
  graph = view ? view->graph() : nullptr;
  labels = shownTexts = nullptr;
  leaves = nullptr;
  if (!widget || !graph) return;
  widget->setMouseTracking(true);
  labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  // Null when the name is taken by a property of another type.
  shownTexts = graph->getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
  if (shownTexts) shownTexts->setAllNodeValue("");
  // Another plugin's algorithm, found by name: without it the card names
  // the node only.
  if (PluginLister::instance().pluginExists(LEAF_COUNT)) {
    leaves = graph->getProperty<DoubleProperty>(LEAF_COUNT_PROPERTY);
    std::string error;
    if (leaves && !graph->applyPropertyAlgorithm(LEAF_COUNT, leaves, error)) leaves = nullptr;
  }
}

void HoverCard::clear() {
  hover(node());
}

bool HoverCard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::MouseMove || !widget || !graph) return false;
  const auto* move = static_cast<QMouseEvent*>(event);
  SelectedEntity hit;
  const bool onNode = widget->pickNodesEdges(move->x(), move->y(), hit, nullptr, true, false);
  const node n = onNode ? hit.getNode() : node();
  if (n != hovered) {
    hover(n);
    widget->redraw();
  }
  return false;  // the pan-and-zoom navigator sees every move too
}

void HoverCard::hover(node n) {
  if (shownTexts && hovered.isValid() && graph && graph->isElement(hovered))
    shownTexts->setNodeValue(hovered, "");
  hovered = n;
  if (shownTexts && n.isValid()) shownTexts->setNodeValue(n, cardText(n));
  if (widget) widget->navigation().setHovered(n);
}

std::string HoverCard::cardText(node n) const {
  std::string text = labels ? labels->getNodeValue(n) : std::string();
  if (leaves) {
    const long count = std::lround(leaves->getNodeValue(n));
    text += ": " + std::to_string(count) + (count == 1 ? " leaf" : " leaves");
  }
  return text;
}

bool HoverCard::draw(GlMainWidget* glWidget) {
  if (!hovered.isValid() || !glWidget || !graph || !graph->isElement(hovered)) return false;
  Camera camera2D(glWidget->getScene(), false);
  camera2D.initGl();
  // The 2D camera's y grows upwards from the bottom edge.
  const float top = float(glWidget->height() - CARD_MARGIN);
  const float bottom = top - CARD_HEIGHT;
  const float left = CARD_MARGIN, right = CARD_MARGIN + CARD_WIDTH;
  Gl2DRect card(top, bottom, left, right);
  card.setFillColor(CARD_FILL);
  card.draw(0, &camera2D);
  GlLabel text(Coord((left + right) / 2, (top + bottom) / 2, 0),
               Size(CARD_WIDTH - 12, CARD_HEIGHT - 8, 0), CARD_TEXT, true);
  text.setText(cardText(hovered));
  text.draw(0, &camera2D);
  return true;
}
