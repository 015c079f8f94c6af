#include "BrevantInteractor.h"

#include <GL/gl.h>
#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlComplexPolygon.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/GlLabel.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/PluginLister.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SelectedEntity.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/SubtreeExtents.h>
#include <vornis/TreeTest.h>
#include <vornis/VectorIterator.h>
#include <vornis/Version.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <utility>

#include "DepthBarSlots.h"
#include "NodeNeighborhoodView.h"
#include "SubtreeFraming.h"

// The pair of functions the resource compiler generates for the icon's
// collection; declared here at global scope, where they are defined.
int qInitResources_BrevantInteractorResource();
int qCleanupResources_BrevantInteractorResource();

namespace {

// Registers the icon's resource collection for as long as the library is
// loaded. Defined before the factory below: within one translation unit
// static objects are constructed in definition order (and destroyed in the
// reverse), so ":/brevant.png" resolves while the factory registers itself.
struct BrevantResourceRegistration {
  BrevantResourceRegistration() { qInitResources_BrevantInteractorResource(); }
  ~BrevantResourceRegistration() { qCleanupResources_BrevantInteractorResource(); }
};
BrevantResourceRegistration brevantResourceRegistration;

}  // namespace

// The library's factory; its construction hands it to the host's registry.
vornis::BrevantInteractorFactory BrevantInteractorFactoryInitializer;

namespace vornis {

// True while some navigator component of the process runs an animated
// zoom-and-pan; every component then leaves the mouse alone.
static bool inZoomAnPan = false;

namespace {

// Height of the depth bar's boxes' bottom edge above the widget's bottom edge.
const int BAR_BOTTOM = 40;
// Pixels between a widened caption and the widget's edge or level 0's number.
const double CAPTION_GAP = 2;
// The depth bar's caption, and its word alone where the caption has no room.
const char* const CAPTION = "Depth : ";
const char* const CAPTION_WORD = "Depth";
// The text of a box that stands for a run of elided levels, and its number's.
const char* const ELIDED_TEXT = "\u2026";
// The share of a box's height its text takes.
const float BOX_TEXT_SHARE = 0.5f;
// The depth bar's band, from the widget's bottom edge to a little above
// its boxes (the level numbers and the caption below them included), for a
// widget H pixels high.
int depthBarBand(int H) {
  return BAR_BOTTOM + H / 20 + 2;
}

const Color VEIL_COLOR(255, 255, 255, 100);
const Color ANCESTOR_LEVEL_COLOR(0, 255, 0, 150);
const Color SUBTREE_LEVEL_COLOR(255, 85, 0, 150);
const Color OTHER_LEVEL_COLOR(128, 128, 128, 150);
const Color BLACK(0, 0, 0, 255);
const Color HIGHLIGHT_FILL(0, 0, 0, 0);
const Color HIGHLIGHT_BORDER(0, 255, 0, 255);
const Color CENTRE_BORDER(255, 0, 0, 255);
// The thin outline of a hovered node that is not a child of the centre.
const Color OTHER_OUTLINE(120, 120, 120, 255);
const float OUTLINE_GAP = 3.f;
const float OUTLINE_MIN = 9.f;

// Whether the widget is shown with a dark palette (the desktop's): its base
// colour darker than its text.
bool darkPalette(const QWidget* widget) {
  const QPalette& palette = widget->palette();
  return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
}

Color colorOf(const QColor& c, int alpha = 255) {
  return Color(static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
               static_cast<unsigned char>(c.blue()), static_cast<unsigned char>(alpha));
}

// The veil over the tree: the view's background, translucent (white on a light palette).
Color veilColor(const QWidget* widget) {
  return darkPalette(widget) ? colorOf(widget->palette().color(QPalette::Base), VEIL_COLOR.a)
                             : VEIL_COLOR;
}

// Text drawn on the view's background (the caption, the level numbers).
Color textColor(const QWidget* widget) {
  return darkPalette(widget) ? colorOf(widget->palette().color(QPalette::Text)) : BLACK;
}

// A QIcon reads its image into a QPixmap, which aborts the process when no
// GUI application exists yet (a library loaded before the application, for
// instance to list its metadata); the icon is then left empty.
QIcon brevantIcon() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QIcon();
  return QIcon(":/brevant.png");
}

GlGraphComposite* sceneComposite(const GlMainWidget* widget) {
  if (!widget || !widget->getScene()) return nullptr;
  return widget->getScene()->getGlGraphComposite();
}

Graph* compositeGraph(const GlGraphComposite* composite) {
  return composite ? composite->getGraph() : nullptr;
}

// A double truncated toward zero into an int; NaN gives 0 and values out of
// range are clamped, since converting them is undefined behaviour.
int truncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The depth bar's geometry in widget pixels (x from the left, y up from the
// bottom) for a widget of W x H and a number of levels (at least 1). Every
// division is an integer one; arrowOffset comes from the full share
// W / levels, before boxWidth is reduced by it.
struct DepthBarGeometry {
  int offset, boxHeight, arrowOffset, boxWidth, startOffset;

  DepthBarGeometry(int W, int H, int levels)
      : offset(W / 40),
        boxHeight(H / 20),
        arrowOffset((W / levels) / 8),
        boxWidth(W / levels - arrowOffset),
        startOffset((W - levels * boxWidth) / 2 - arrowOffset / 2) {}

  // The x at which level i's label and number are centred.
  float levelCentre(int i) const {
    return startOffset + i * boxWidth + boxWidth / 2 + arrowOffset / 2;
  }

  // The outline of level i's box: notched on the left, pointed on the right,
  // so that each box's point fills the next box's notch. scale turns the
  // widget pixels into the device pixels drawn (a high-density screen).
  std::vector<Coord> box(int i, float scale = 1.f) const {
    const int x = startOffset + i * boxWidth;
    std::vector<Coord> outline{Coord(x, boxHeight + BAR_BOTTOM, 0),
                               Coord(x + arrowOffset, boxHeight / 2 + BAR_BOTTOM, 0),
                               Coord(x, BAR_BOTTOM, 0),
                               Coord(x + boxWidth, BAR_BOTTOM, 0),
                               Coord(x + boxWidth + arrowOffset, boxHeight / 2 + BAR_BOTTOM, 0),
                               Coord(x + boxWidth, boxHeight + BAR_BOTTOM, 0)};
    for (Coord& point : outline) point = Coord(point.x * scale, point.y * scale, 0);
    return outline;
  }
};

// Level i's number under its box, two thirds of the level's width wide, in
// colour; laid out in widget pixels, drawn at scale (device pixels). Where
// two thirds cannot show the number at the smallest readable size, it takes
// the level's whole width: the next number is centred a whole width
// further, so they never meet.
GlLabel levelNumber(const DepthBarGeometry& bar, int i, const std::string& shownText, float scale,
                    const Color& colour) {
  const std::string& text = shownText;
  const float height = bar.offset * 0.8f;
  GlLabel number(Coord(bar.levelCentre(i) * scale, 20 * scale, 0),
                 Size(bar.boxWidth / 1.5f * scale, height * scale, 0), colour, false);
  number.setText(text);
  std::string shown;
  int pixels = 0;
  if (!number.fit(bar.boxWidth / 1.5, height, shown, pixels) || shown != text)
    number.setSize(Size(bar.boxWidth * scale, height * scale, 0));
  return number;
}

// The caption "Depth : " in the bar's margin, in colour, laid out in widget
// pixels and drawn at scale. Where the margin is too narrow to read it at
// the smallest text size (3 text units; at 800x600 the margin gives 32 px)
// its box is widened, inside the widget and short of level 0's number;
// never narrower than the margin's own box, which that number always
// clears. Where even so the whole caption has no room, its word alone
// reads better than an elided caption.
GlLabel depthCaption(const DepthBarGeometry& bar, float scale, const Color& colour) {
  const double marginWidth = bar.startOffset * 0.8;
  double width = std::max(marginWidth, bar.offset * 3.0);
  double centre = std::max(double(bar.startOffset / 2), width / 2 + CAPTION_GAP);
  const GlLabel first = levelNumber(bar, 0, "0", 1.f, colour);
  const double room = first.getCenter().x - first.getSize().getW() / 2 - CAPTION_GAP;
  if (width > marginWidth && centre + width / 2 > room) {
    const double left = centre - width / 2;
    width = std::max(room - left, marginWidth);
    centre = width > marginWidth ? left + width / 2 : double(bar.startOffset / 2);
  }
  const float height = bar.offset * 0.8f;
  GlLabel caption(Coord(float(centre) * scale, bar.offset / 2 * scale, 0),
                  Size(float(width) * scale, height * scale, 0), colour, false);
  caption.setText(CAPTION);
  std::string shown;
  int pixels = 0;
  if (caption.fit(width, height, shown, pixels) && shown != CAPTION) caption.setText(CAPTION_WORD);
  return caption;
}

// Even-odd crossing test of a point against a closed polygon.
bool insidePolygon(const std::vector<Coord>& polygon, float x, float y) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Coord& a = polygon[i];
    const Coord& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Removes the discard filter and clears the animation flag when the
// animation ends, also when the widget died meanwhile or something threw.
class ZoomAndPanGuard {
 public:
  explicit ZoomAndPanGuard(GlMainWidget* widget) : widget(widget) {
    widget->installEventFilter(&filter);
    inZoomAnPan = true;
  }
  ~ZoomAndPanGuard() {
    if (widget) widget->removeEventFilter(&filter);
    inZoomAnPan = false;
  }
  ZoomAndPanGuard(const ZoomAndPanGuard&) = delete;
  ZoomAndPanGuard& operator=(const ZoomAndPanGuard&) = delete;

 private:
  QPointer<GlMainWidget> widget;
  MouseEventDiscardFilter filter;
};

}  // namespace

// --- Interactor and factory ------------------------------------------------

BrevantInteractor::BrevantInteractor(PluginContext*)
    : GLInteractorComposite(brevantIcon(), "Brevant") {}

BrevantInteractor::~BrevantInteractor() = default;

bool BrevantInteractor::isCompatible(const std::string& viewName) const {
  return viewName == names::CORAVEL_VIEW;
}

QWidget* BrevantInteractor::configurationWidget() const {
  return nullptr;
}

unsigned int BrevantInteractor::priority() const {
  return 0;
}

void BrevantInteractor::construct() {
  push_back(new MousePanNZoomNavigator());
  push_back(new Brevant());
}

std::string BrevantInteractor::name() const {
  return "BrevantInteractor";
}
std::string BrevantInteractor::author() const {
  return "Maelle Corvisier";
}
std::string BrevantInteractor::date() const {
  return "19/05/2009";
}
std::string BrevantInteractor::info() const {
  return "Brevant";
}
std::string BrevantInteractor::release() const {
  return "1.0";
}
// The release of the host headers this library is compiled with: the
// host refuses it when its major release differs.
std::string BrevantInteractor::vornisRelease() const {
  return VORNIS_RELEASE;
}
std::string BrevantInteractor::group() const {
  return "Navigation";
}

BrevantInteractorFactory::BrevantInteractorFactory() {
  PluginLister::registerPlugin(this);
}

Plugin* BrevantInteractorFactory::createPluginObject(PluginContext* context) {
  return new BrevantInteractor(context);
}

// --- Free functions ------------------------------------------------------------

node getRootNode(node n, Graph* g) {
  if (!g) return n;
  Iterator<node>* parents = g->getInNodes(n);
  node parent = parents->hasNext() ? parents->next() : n;
  delete parents;
  return parent;
}

namespace {

// n and at most `steps` of its ancestors, nearest first: chain[k] is k
// levels above n. The walk stops at the root, whose getRootNode is itself.
std::vector<node> ancestorChain(node n, long long steps, Graph* g) {
  std::vector<node> chain{n};
  for (long long step = 0; step < steps; ++step) {
    node parent = getRootNode(chain.back(), g);
    if (parent == chain.back()) break;
    chain.push_back(parent);
  }
  return chain;
}

}  // namespace

void dfs(node n, Graph* g, std::vector<node>& res) {
  // Pre-order with an explicit stack: children are pushed in reverse so that
  // they are popped, and so appended, in the graph's order.
  std::vector<node> pending{n};
  std::vector<node> children;
  while (!pending.empty()) {
    node current = pending.back();
    pending.pop_back();
    res.push_back(current);
    if (!g) continue;
    children.clear();
    forEach(g->getOutNodes(current), [&](node child) { children.push_back(child); });
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

MouseEventDiscardFilter::~MouseEventDiscardFilter() = default;

bool MouseEventDiscardFilter::eventFilter(QObject*, QEvent* e) {
  if (!e) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// --- Brevant: binding to a view, the per-frame check, releasing -----------------

Brevant::Brevant()
    : originalGraph(nullptr),
      originalGlGraphComposite(nullptr),
      selectedNode(),
      neighborhoodGraph(nullptr),
      glNeighborhoodGraph(nullptr),
      neighborhoodGraphCentralNode(),
      glWidget(nullptr),
      viewLabelPolygon(nullptr),
      rootNode(),
      canUseInteractor(false),
      originalColors(nullptr),
      originalBorderColors(nullptr),
      glNeighborhoodGraphColors(nullptr),
      glNeighborhoodGraphBorderColors(nullptr),
      dagLevel(nullptr),
      depth(nullptr),
      maxDepth(0),
      subtreeExtents(nullptr) {}

Brevant::~Brevant() {
  cleanupNeighborhoodGraph();
  delete subtreeExtents;
}

void Brevant::viewChanged(View* view) {
  auto* mainView = dynamic_cast<GlMainView*>(view);
  glWidget = mainView ? mainView->getGlMainWidget() : nullptr;
  connectRequests();
  if (!glWidget) {
    // No view, or one without an OpenGL widget: unbound and unusable.
    canUseInteractor = false;
    return;
  }
  originalGlGraphComposite = sceneComposite(glWidget);
  originalGraph = compositeGraph(originalGlGraphComposite);
  // Hovering needs moves without a pressed button, whatever the graph.
  if (!glWidget->hasMouseTracking()) glWidget->setMouseTracking(true);
  canUseInteractor = TreeTest::isTree(originalGraph);
  if (!canUseInteractor) return;
  if (!bindDepthProperties()) return;
  maxDepth = truncateToInt(dagLevel->getNodeMax(originalGraph) + 1);
  viewLabelPolygon = originalGraph->getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
  if (!viewLabelPolygon) {
    // "viewLabelPolygon" taken by another type: nowhere to write the labels.
    canUseInteractor = false;
    return;
  }
  // The first node, in node order, without a parent.
  rootNode = originalGraph->getSource();
  // First neighbourhood, around the root.
  cleanupNeighborhoodGraph();
  lastHighlighted = node();
  screenOrder.clear();
  childRow.clear();
  childRowMade = false;
  hoveredOther = node();
  neighborhoodGraphCentralNode = rootNode;
  if (!rootNode.isValid()) return;
  neighborhoodGraph =
      new NodeNeighborhoodView(originalGraph, rootNode, NodeNeighborhoodView::OUT_NEIGHBORS, 1,
                               false, "", 0, std::move(neighborhoodBuffers));
  updateGlNeighborhoodGraph();
  reportNavigation();
  frameOpeningView();
}

// The depth bar's band is kept free of the view's labels, and the opening
// view frames the tree above it as a flight onto the root would.
void Brevant::frameOpeningView() {
  glWidget->setBottomBand(depthBarBand(glWidget->height()));
  GlLayer* layer = glWidget->getScene()->getLayer(names::MAIN_LAYER);
  if (!layer) return;
  const BoundingBox box = framingTarget(rootNode);
  if (box.isValid()) layer->getCamera().fitBox(box);
}

// Uses the graph's own double "Depth" (and its "DagLevel") as they stand;
// otherwise creates both and fills them with the host's algorithms. False,
// leaving the component unusable, when either name is taken by another type.
bool Brevant::bindDepthProperties() {
  depth = nullptr;
  dagLevel = nullptr;
  if (originalGraph->existProperty(names::DEPTH) &&
      dynamic_cast<DoubleProperty*>(originalGraph->getProperty(names::DEPTH))) {
    depth = static_cast<DoubleProperty*>(originalGraph->getProperty(names::DEPTH));
    dagLevel = originalGraph->getProperty<DoubleProperty>(names::DAG_LEVEL);
  } else {
    depth = originalGraph->getProperty<DoubleProperty>(names::DEPTH);
    if (depth) dagLevel = originalGraph->getProperty<DoubleProperty>(names::DAG_LEVEL);
    if (depth && dagLevel) {
      std::string err;
      originalGraph->applyPropertyAlgorithm(names::DEPTH_ALGORITHM, depth, err, nullptr, nullptr);
      originalGraph->applyPropertyAlgorithm(names::DAG_LEVEL_ALGORITHM, dagLevel, err, nullptr,
                                            nullptr);
    }
  }
  if (!depth || !dagLevel) {
    depth = nullptr;
    dagLevel = nullptr;
    canUseInteractor = false;
    return false;
  }
  return true;
}

bool Brevant::compute(GlMainWidget* glMainWidget) {
  const bool usable = canUseInteractor;
  if (!usable || !glMainWidget) return false;
  GlGraphComposite* bound = sceneComposite(glWidget);
  if (originalGraph != compositeGraph(bound) || bound != originalGlGraphComposite)
    viewChanged(view());
  GlGraphComposite* shown = sceneComposite(glMainWidget);
  if (originalGraph == compositeGraph(shown)) {
    if (glNeighborhoodGraph && shown)
      glNeighborhoodGraph->getRenderingParametersPointer()->setDisplayEdges(
          shown->getRenderingParameters().isDisplayEdges());
    return false;
  }
  cleanupNeighborhoodGraph();
  originalGraph = compositeGraph(shown);
  originalGlGraphComposite = shown;
  return usable;
}

void Brevant::clear() {
  if (viewLabelPolygon) viewLabelPolygon->setAllNodeValue("");
  cleanupNeighborhoodGraph();
  if (glWidget) glWidget->setBottomBand(0);
  // The host no longer shows a centre or a hovered node of this component's.
  if (glWidget) glWidget->navigation().clear();
}

void Brevant::connectRequests() {
  if (requestsWidget == glWidget) return;
  QObject::disconnect(centreRequests);
  QObject::disconnect(highlightRequests);
  requestsWidget = glWidget;
  if (!glWidget) return;
  // Functor connections: the component's meta-object keeps its one slot.
  NavigationState* navigation = &glWidget->navigation();
  centreRequests = connect(
      navigation, &NavigationState::centreRequested, this,
      [this](node n) { serveCentreRequest(n); }, Qt::DirectConnection);
  highlightRequests = connect(
      navigation, &NavigationState::highlightRequested, this,
      [this](node n) { serveHighlightRequest(n); }, Qt::DirectConnection);
}

void Brevant::cleanupNeighborhoodGraph() {
  delete glNeighborhoodGraph;
  glNeighborhoodGraph = nullptr;
  if (neighborhoodGraph) neighborhoodBuffers = neighborhoodGraph->releaseBuffers();
  delete neighborhoodGraph;
  neighborhoodGraph = nullptr;
  delete glNeighborhoodGraphColors;
  glNeighborhoodGraphColors = nullptr;
  delete glNeighborhoodGraphBorderColors;
  glNeighborhoodGraphBorderColors = nullptr;
}

// --- Brevant: the neighbourhood graph and the composite that draws it ----------

void Brevant::buildNeighborhoodGraph(node n, Graph* g) {
  neighborhoodGraphCentralNode = node();
  lastHighlighted = node();
  screenOrder.clear();
  childRow.clear();
  childRowMade = false;
  hoveredOther = node();
  cleanupNeighborhoodGraph();
  if (!n.isValid() || !g) return;
  neighborhoodGraphCentralNode = n;
  neighborhoodGraph = new NodeNeighborhoodView(g, n, NodeNeighborhoodView::OUT_NEIGHBORS, 1, false,
                                               "", 0, std::move(neighborhoodBuffers));
  neighborhoodGraph->setAttribute(names::INTERACTOR_GRAPH_ATTRIBUTE, originalGraph);
  updateGlNeighborhoodGraph();
  reportNavigation();
}

// Tells the host where the user now is, for its title, status and scripts.
// A new neighbourhood starts without a highlight: nothing is hovered until
// the next move over a child.
void Brevant::reportNavigation() {
  if (!glWidget) return;
  glWidget->navigation().setCentre(neighborhoodGraphCentralNode);
  glWidget->navigation().setHovered(node());
}

void Brevant::updateGlNeighborhoodGraph() {
  glNeighborhoodGraph = new GlGraphComposite(neighborhoodGraph);
  if (originalGlGraphComposite)
    glNeighborhoodGraph->setRenderingParameters(originalGlGraphComposite->getRenderingParameters());
  glNeighborhoodGraphColors = new ColorProperty(neighborhoodGraph);
  glNeighborhoodGraphBorderColors = new ColorProperty(neighborhoodGraph);
  GlGraphInputData* input = glNeighborhoodGraph->getInputData();
  originalColors = input->getElementColor();
  originalBorderColors = input->getElementBorderColor();
  // The copies share the defaults of what they copy: an assignment between
  // properties with the same defaults costs only the values that differ,
  // which keeps a hover on a huge neighbourhood cheap.
  for (auto [copy, from] : {std::pair(glNeighborhoodGraphColors, originalColors),
                            std::pair(glNeighborhoodGraphBorderColors, originalBorderColors)}) {
    if (!from) continue;
    copy->setAllNodeValue(from->getNodeDefaultValue());
    copy->setAllEdgeValue(from->getEdgeDefaultValue());
    *copy = *from;
  }
  input->setElementColor(glNeighborhoodGraphColors);
  input->setElementBorderColor(glNeighborhoodGraphBorderColors);

  if (!viewLabelPolygon) return;
  const StringProperty* labels = input->getElementLabel();
  Observable::holdObservers();
  viewLabelPolygon->setAllNodeValue("");
  // Every node now holds the default "": only labels that differ from it
  // are written, so unlabelled children cost no write at all.
  auto label = [this, labels](node n) {
    const std::string_view text = labels ? labels->getNodeView(n) : std::string_view();
    if (!text.empty()) viewLabelPolygon->setNodeValue(n, std::string(text));
  };
  // A label property without any text (no value of its own, an empty
  // default) leaves nothing to write, whatever the neighbourhood holds.
  const bool anyText =
      labels && (!labels->getNodeDefaultValue().empty() || labels->nodeStore().storedCount() > 0);
  if (anyText && neighborhoodGraph->numberOfNodes() == 1) {
    node only = neighborhoodGraph->getOneNode();
    if (only == rootNode) label(only);
  } else if (anyText) {
    neighborhoodGraph->forEachListedLeaf(label);
  }
  Observable::unholdObservers();
}

void Brevant::updateNeighborhoodGraph() {
  if (!neighborhoodGraphCentralNode.isValid()) return;
  // Without a bound graph there is nothing to rebuild from, nor a widget to redraw.
  if (!glWidget || !originalGraph) return;
  buildNeighborhoodGraph(neighborhoodGraphCentralNode, originalGraph);
  glWidget->redraw();
}

// --- Brevant: hovering, re-centring by mouse and keys, the flight ---------------

bool Brevant::eventFilter(QObject*, QEvent* e) {
  if (!e) return false;
  if (e->type() == QEvent::KeyPress) {
    const auto* key = dynamic_cast<const QKeyEvent*>(e);
    return key && handleKeyPress(*key);
  }
  // Every mouse event class, the non-client-area ones included.
  const auto* mouse = dynamic_cast<const QMouseEvent*>(e);
  if (!mouse) return false;
  // With no widget bound there is nothing to check or to navigate.
  if (!glWidget) return false;
  checkView();
  if (!canNavigate()) return false;
  if (e->type() == QEvent::MouseMove) return handleMouseMove(mouse->x(), mouse->y());
  if (e->type() == QEvent::MouseButtonPress) {
    // The back and forward buttons are the host's (its history), not a click.
    if (mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton) return false;
    return handleMousePress(mouse->buttons(), mouse->modifiers(), mouse->x(), mouse->y());
  }
  return false;
}

void Brevant::checkView() {
  GlGraphComposite* shown = sceneComposite(glWidget);
  if (compositeGraph(shown) != originalGraph || shown != originalGlGraphComposite)
    viewChanged(view());
}

bool Brevant::canNavigate() const {
  // After clear() there is no neighbourhood to hover or click until the next binding.
  return canUseInteractor && !inZoomAnPan && glNeighborhoodGraph && neighborhoodGraph;
}

bool Brevant::handleMouseMove(int x, int y) {
  selectedNode = node();
  // On the children's row the part nearest a child is that child's; off it,
  // what the pointer is on: a child's mark, the centre, or another node.
  node child = childOnRow(x, y);
  if (!child.isValid()) {
    ElementType type = EDGE;
    node n;
    edge e;
    if (selectInAugmentedDisplayGraph(x, y, type, n, e) && type == NODE &&
        n != neighborhoodGraphCentralNode)
      child = n;
  }
  if (child.isValid()) {
    highlight(child);
  } else {
    hoverOther(otherNodeAt(x, y));
  }
  glWidget->navigation().setHovered(selectedNode.isValid() ? selectedNode : hoveredOther);
  return true;
}

node Brevant::childOnRow(int x, int y) {
  GlLayer* layer = glWidget->getScene()->getLayer(names::MAIN_LAYER);
  // As picking: without the view's entity there is no drawing to point at.
  if (!layer || !layer->findGlEntity(names::GRAPH_ENTITY)) return node();
  if (!childRowMade) {
    childRowMade = true;
    auto* layout = dynamic_cast<LayoutProperty*>(originalGraph->getProperty(names::VIEW_LAYOUT));
    auto* size = dynamic_cast<SizeProperty*>(originalGraph->getProperty(names::VIEW_SIZE));
    const node centre = neighborhoodGraphCentralNode;
    if (layout && neighborhoodGraph->isElement(centre)) {
      std::vector<ChildRow::Child> children;
      forEach(neighborhoodGraph->getOutNodes(centre), [&](node n) {
        const Coord& c = layout->getNodeValue(n);
        const Size s = size ? size->getNodeValue(n) : Size(0, 0, 0);
        children.push_back({n, c.x, c.y, std::fabs(s.getW()) / 2.0, std::fabs(s.getH()) / 2.0});
      });
      childRow.assign(std::move(children), layout->getNodeValue(centre).y);
    }
  }
  if (childRow.empty()) return node();
  glWidget->syncViewport();
  const Camera& camera = layer->getCamera();
  const Viewport vp = camera.getViewport();
  const double ratio = glWidget->devicePixelRatioF();
  // The centre of the device pixel under the pointer, as picking tests it.
  const Coord window(float(x * ratio + 0.5), float(vp.y + vp.height - (y * ratio + 0.5)), 0.f);
  const Coord world = camera.viewportTo3DWorld(window);
  return childRow.at(world.x, world.y, camera.getPixelSize() * ratio);
}

node Brevant::otherNodeAt(int x, int y) {
  // The depth bar is drawn over the view: what lies under it is not hovered.
  const int H = glWidget->height();
  if (y >= H - depthBarBand(H)) return node();
  SelectedEntity entity;
  if (!glWidget->pickNodesEdges(x, y, entity, nullptr, true, false)) return node();
  const node n = entity.getNode();
  if (!originalGraph->isElement(n) || n == neighborhoodGraphCentralNode ||
      neighborhoodGraph->isElement(n))
    return node();
  return n;
}

void Brevant::hoverOther(node n) {
  if (n == hoveredOther) return;
  hoveredOther = n;
  glWidget->redraw();
}

void Brevant::highlight(node child) {
  Observable::holdObservers();
  if (originalColors) *glNeighborhoodGraphColors = *originalColors;
  if (originalBorderColors) *glNeighborhoodGraphBorderColors = *originalBorderColors;
  selectedNode = child;
  lastHighlighted = child;
  hoveredOther = node();  // the redraw below takes the outline away
  glNeighborhoodGraphColors->setNodeValue(child, HIGHLIGHT_FILL);
  glNeighborhoodGraphBorderColors->setNodeValue(child, HIGHLIGHT_BORDER);
  glNeighborhoodGraphBorderColors->setNodeValue(neighborhoodGraph->getSource(), CENTRE_BORDER);
  glWidget->redraw();
  Observable::unholdObservers();
}

bool Brevant::handleMousePress(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x,
                               int y) {
  if (buttons == Qt::LeftButton && modifiers == Qt::ControlModifier &&
      neighborhoodGraphCentralNode.isValid()) {
    climb();
    return true;
  }
  const int level = ancestorLevelAt(x, y);
  if (level >= 0)
    recentre(ancestorAtLevel(level));
  else if (selectedNode.isValid())
    recentre(selectedNode);
  else if (hoveredOther.isValid())
    recentre(hoveredOther);
  return true;
}

// Backspace climbs as control+left does, Home goes back to the root, Tab and
// Shift+Tab move the highlight among the children, Enter re-centres on the
// highlighted child. Other keys, and these with other modifiers, are left to
// the other components (the pan-and-zoom navigator takes the arrows, + and
// -) and to the host.
bool Brevant::handleKeyPress(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const int code = key.key();
  const bool tab = code == Qt::Key_Tab && modifiers == Qt::NoModifier;
  // X sends Shift+Tab as Backtab with Shift held; either form steps back.
  const bool backTab =
      (code == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) ||
      (code == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
  const bool enter =
      (code == Qt::Key_Return || code == Qt::Key_Enter) && modifiers == Qt::NoModifier;
  const bool backspace = code == Qt::Key_Backspace && modifiers == Qt::NoModifier;
  const bool home = code == Qt::Key_Home && modifiers == Qt::NoModifier;
  if (!tab && !backTab && !enter && !backspace && !home) return false;
  if (!glWidget) return false;
  checkView();
  // During a flight the key goes on to the others: a second flight must not start.
  if (!canNavigate() || !neighborhoodGraphCentralNode.isValid()) return false;
  if (tab || backTab) {
    stepHighlight(tab);
  } else if (enter) {
    // Only a child highlighted on screen: after a re-centring selectedNode
    // still names the new centre (a second press flies again), Enter not.
    if (!selectedNode.isValid() || selectedNode == neighborhoodGraphCentralNode ||
        !neighborhoodGraph->isElement(selectedNode))
      return false;
    recentre(selectedNode);
  } else if (backspace) {
    climb();
  } else {
    recentre(rootNode);
  }
  return true;
}

void Brevant::stepHighlight(bool forward) {
  const node centre = neighborhoodGraphCentralNode;
  if (screenOrder.empty()) {
    auto* layout = dynamic_cast<LayoutProperty*>(originalGraph->getProperty(names::VIEW_LAYOUT));
    forEach(neighborhoodGraph->getOutNodes(centre), [&](node n) { screenOrder.push_back(n); });
    // Left to right as drawn; the graph's order keeps ties (and a missing layout) stable.
    if (layout)
      std::stable_sort(screenOrder.begin(), screenOrder.end(), [layout](node a, node b) {
        const Coord& pa = layout->getNodeValue(a);
        const Coord& pb = layout->getNodeValue(b);
        return pa.x != pb.x ? pa.x < pb.x : pa.y > pb.y;
      });
  }
  if (screenOrder.empty()) return;  // a leaf: nothing to highlight
  const std::size_t count = screenOrder.size();
  std::size_t next = forward ? 0 : count - 1;
  if (lastHighlighted.isValid()) {
    const auto at = std::find(screenOrder.begin(), screenOrder.end(), lastHighlighted);
    if (at != screenOrder.end()) {
      const std::size_t here = static_cast<std::size_t>(at - screenOrder.begin());
      next = forward ? (here + 1) % count : (here + count - 1) % count;
    }
  }
  highlight(screenOrder[next]);
  glWidget->navigation().setHovered(selectedNode);
}

void Brevant::serveCentreRequest(node target) {
  if (!glWidget) return;
  checkView();
  if (!canNavigate() || !originalGraph || !originalGraph->isElement(target)) return;
  glWidget->navigation().acceptRequest();
  recentre(target);
}

void Brevant::serveHighlightRequest(node target) {
  if (!glWidget) return;
  checkView();
  if (!canNavigate()) return;
  NavigationState& navigation = glWidget->navigation();
  if (!target.isValid()) {
    // As a move off the children: nothing selected, the colours stay.
    selectedNode = node();
    hoverOther(node());
    navigation.acceptRequest();
    navigation.setHovered(node());
    return;
  }
  // Only the centre's children are highlighted, as by the pointer.
  if (target == neighborhoodGraphCentralNode || !neighborhoodGraph->isElement(target)) return;
  navigation.acceptRequest();
  highlight(target);
  navigation.setHovered(selectedNode);
}

void Brevant::climb() {
  node parent = getRootNode(neighborhoodGraphCentralNode, originalGraph);
  neighborhoodGraphCentralNode = parent;
  buildNeighborhoodGraph(parent, originalGraph);
  zoomAndPanOnSubTree(parent);
}

void Brevant::recentre(node target) {
  // The animation runs a nested event loop in which the component may be
  // destroyed (its view closed); nothing is written to it afterwards then.
  QPointer<Brevant> alive(this);
  buildNeighborhoodGraph(target, originalGraph);
  zoomAndPanOnSubTree(target);
  if (alive) neighborhoodGraphCentralNode = target;
}

int Brevant::ancestorLevelAt(int x, int y) const {
  if (!glWidget || !dagLevel || !neighborhoodGraphCentralNode.isValid()) return -1;
  const int levels = maxDepth < 1 ? 1 : maxDepth;
  const int W = glWidget->width();
  const int H = glWidget->height();
  const int lastGreen = truncateToInt(dagLevel->getNodeValue(neighborhoodGraphCentralNode));
  const DepthBarSlots slots(W, levels, lastGreen);
  const DepthBarGeometry bar(W, H, slots.count());
  // Without width every box is a segment: nothing to press.
  if (bar.boxWidth <= 0) return -1;
  // The centre of the pixel under the mouse, in the bar's coordinates (y up).
  const float px = x + 0.5f, py = H - y - 0.5f;
  // The box whose rectangle holds px, or the one before it, whose point
  // reaches into that box's notch. A run of elided levels is no level.
  const long long column =
      static_cast<long long>(std::floor((px - bar.startOffset) / bar.boxWidth));
  for (long long i = column; i >= column - 1; --i) {
    if (i < 0 || i >= slots.count()) continue;
    const int level = slots.level(static_cast<int>(i));
    if (level == DepthBarSlots::ELIDED || level > lastGreen) continue;
    if (insidePolygon(bar.box(static_cast<int>(i)), px, py)) return level;
  }
  return -1;
}

node Brevant::ancestorAtLevel(int level) const {
  const node n = neighborhoodGraphCentralNode;
  const int centreLevel = truncateToInt(dagLevel->getNodeValue(n));
  // The root has no higher level: the chain then ends there.
  return ancestorChain(n, static_cast<long long>(centreLevel) - level, originalGraph).back();
}

bool Brevant::selectInAugmentedDisplayGraph(const int x, const int y, ElementType& type, node& n,
                                            edge& e) {
  GlScene* scene = glWidget ? glWidget->getScene() : nullptr;
  if (!scene || !glNeighborhoodGraph) return false;
  GlLayer* layer = scene->getLayer(names::MAIN_LAYER);
  GlSimpleEntity* viewEntity = layer ? layer->findGlEntity(names::GRAPH_ENTITY) : nullptr;
  // Without the view's entity there is nothing to swap back: pick nothing.
  if (!viewEntity) return false;
  scene->getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY);
  scene->getLayer(names::MAIN_LAYER)->addGlEntity(glNeighborhoodGraph, names::GRAPH_ENTITY);
  SelectedEntity entity;
  const bool hit = glWidget->pickNodesEdges(x, y, entity, nullptr, true, true);
  if (hit) {
    if (entity.getEntityType() == SelectedEntity::NODE_SELECTED) {
      n = node(entity.getComplexEntityId());
      type = NODE;
    } else {
      e = edge(entity.getComplexEntityId());
      type = EDGE;
    }
  }
  scene->getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY);
  scene->getLayer(names::MAIN_LAYER)->addGlEntity(viewEntity, names::GRAPH_ENTITY);
  return hit;
}

void Brevant::zoomAndPanOnSubTree(node root) {
  performZoomAndPan(framingTarget(root), nullptr);
}

BoundingBox Brevant::framingTarget(node root) {
  const BoundingBox subtree = subTreeBoundingBox(root);
  GlLayer* layer = glWidget ? glWidget->getScene()->getLayer(names::MAIN_LAYER) : nullptr;
  if (!layer || !subtree.isValid()) return subtree;
  // A hidden widget has had no resize: its viewport is set here, as the animator does.
  glWidget->syncViewport();
  const Viewport viewport = layer->getCamera().getViewport();
  if (viewport.width <= 0 || viewport.height <= 0) return subtree;
  const int W = glWidget->width(), H = glWidget->height();
  SubtreeFraming framing(W, H, depthBarBand(H));
  for (const BoundingBox& reserved : glWidget->reservedAreas()) framing.reserve(reserved);
  const GlGraphComposite* shown = sceneComposite(glWidget);
  const double thickness = shown ? shown->getMaxNodeThickness() : 0.0;
  SubtreeFraming::Row row = framedRow(root);
  if (!row.box.isValid()) row.box = subtree;
  return framing.target(row, subtree, thickness, double(viewport.width) / viewport.height);
}

SubtreeFraming::Row Brevant::framedRow(node root) {
  SubtreeFraming::Row framed;
  if (!originalGraph || !originalGraph->isElement(root)) return framed;
  auto* rotation = originalGraph->getProperty<DoubleProperty>(names::VIEW_ROTATION);
  auto* size = originalGraph->getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* layout = originalGraph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  if (!layout) return framed;
  std::vector<node> row{root};
  std::vector<float> xs;
  forEach(originalGraph->getOutNodes(root), [&](node child) {
    row.push_back(child);
    xs.push_back(layout->getNodeValue(child).x);
  });
  framed.children = int(row.size()) - 1;
  if (row.size() > 1)
    framed.levelStep =
        std::fabs(double(layout->getNodeValue(root).y) - double(layout->getNodeValue(row[1]).y));
  // The layouts place children in order: sorting is rarely needed.
  if (!std::is_sorted(xs.begin(), xs.end())) std::sort(xs.begin(), xs.end());
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const double gap = double(xs[i]) - double(xs[i - 1]);
    if (i == 1 || gap < framed.closestGap) framed.closestGap = gap;
  }
  framed.box = computeBoundingBox(new VectorIterator<node>(row), nullptr, layout, size, rotation);
  framed.centreWidth = std::fabs(double(size ? size->getNodeValue(root).getW() : 0.f));
  return framed;
}

BoundingBox Brevant::subTreeBoundingBox(node root) {
  if (!originalGraph) return BoundingBox();
  // A name taken by another type gives null, which the box takes as a missing
  // property: no rotation, no size, or nothing to enclose without a layout.
  auto* rotation = originalGraph->getProperty<DoubleProperty>(names::VIEW_ROTATION);
  auto* size = originalGraph->getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* layout = originalGraph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  if (!subtreeExtents || subtreeExtents->graph() != originalGraph) {
    delete subtreeExtents;
    subtreeExtents = new SubtreeExtents(originalGraph);
  }
  return subtreeExtents->box(root, layout, size, rotation);
}

void Brevant::performZoomAndPan(const BoundingBox& destBB,
                                AdditionalGlSceneAnimation* additionalAnimation) {
  if (!glWidget) return;
  ZoomAndPanGuard guard(glWidget);
  QtGlSceneZoomAndPanAnimator animator(glWidget, destBB, 1000, names::MAIN_LAYER, true, 1.1,
                                       1.2649110640673518);
  if (additionalAnimation) animator.setAdditionalGlSceneAnimation(additionalAnimation);
  animator.animateZoomAndPan();
}

// --- Brevant: veil, neighbourhood and depth bar over the frame -----------------

bool Brevant::draw(GlMainWidget* glMainWidget) {
  if (!canUseInteractor) return false;
  if (!neighborhoodGraphCentralNode.isValid() || !glNeighborhoodGraph) return true;
  GlScene* scene = glMainWidget ? glMainWidget->getScene() : nullptr;
  GlLayer* mainLayer = scene ? scene->getLayer(names::MAIN_LAYER) : nullptr;
  if (!mainLayer) return true;
  glMainWidget->setBottomBand(depthBarBand(glMainWidget->height()));
  Camera camera = mainLayer->getCamera();
  neighborhoodGraph->setAttribute(names::INTERACTOR_GRAPH_ATTRIBUTE, originalGraph);
  Camera camera2D(camera.getScene(), false);
  camera2D.initGl();

  glLineWidth(1.0);
  glPointSize(1.0);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glIndexMask(0xFFFFFFFF);
  glClearStencil(0xFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);

  // The whole viewport, whatever its density.
  Gl2DRect veil(1, 0, 0, 1, "", true);
  veil.setFillColor(veilColor(glMainWidget));
  veil.draw(0, &camera2D);

  camera.initGl();
  glNeighborhoodGraph->draw(10, &camera);

  camera2D.initGl();
  drawOtherOutline(camera, &camera2D);
  drawDepthBar(glMainWidget, &camera2D);
  return true;
}

void Brevant::drawOtherOutline(const Camera& camera, Camera* camera2D) {
  if (!hoveredOther.isValid() || !originalGraph || !originalGraph->isElement(hoveredOther)) return;
  auto* layout = dynamic_cast<LayoutProperty*>(originalGraph->getProperty(names::VIEW_LAYOUT));
  auto* size = dynamic_cast<SizeProperty*>(originalGraph->getProperty(names::VIEW_SIZE));
  if (!layout) return;
  const Coord centre = layout->getNodeValue(hoveredOther);
  const Size s = size ? size->getNodeValue(hoveredOther) : Size(0, 0, 0);
  const Coord half(std::fabs(s.getW()) / 2, std::fabs(s.getH()) / 2, 0);
  const Viewport vp = camera.getViewport();
  const Coord low = camera.worldTo2DViewport(centre - half) - Coord(vp.x, vp.y, 0);
  const Coord high = camera.worldTo2DViewport(centre + half) - Coord(vp.x, vp.y, 0);
  // A little outside the mark (never drawn under 3 pixels), at least
  // OUTLINE_MIN pixels across, so that a tiny mark is ringed too.
  const float midX = (low.x + high.x) / 2, midY = (low.y + high.y) / 2;
  const float halfW = std::max(std::fabs(high.x - low.x) / 2 + OUTLINE_GAP, OUTLINE_MIN / 2);
  const float halfH = std::max(std::fabs(high.y - low.y) / 2 + OUTLINE_GAP, OUTLINE_MIN / 2);
  if (!std::isfinite(midX) || !std::isfinite(midY) || !std::isfinite(halfW) ||
      !std::isfinite(halfH))
    return;
  // Plain lines: a 2D shape would keep the labels off its box, and the
  // hovered node's own label must stay.
  // Crisp, on pixel centres: a thin line of the outline's own colour.
  const float x0 = std::floor(midX - halfW) + 0.5f, x1 = std::floor(midX + halfW) + 0.5f;
  const float y0 = std::floor(midY - halfH) + 0.5f, y1 = std::floor(midY + halfH) + 0.5f;
  camera2D->initGl();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0);
  glColor4ub(OTHER_OUTLINE.r, OTHER_OUTLINE.g, OTHER_OUTLINE.b, OTHER_OUTLINE.a);
  glBegin(GL_LINE_LOOP);
  glVertex3f(x0, y0, 0.f);
  glVertex3f(x1, y0, 0.f);
  glVertex3f(x1, y1, 0.f);
  glVertex3f(x0, y1, 0.f);
  glEnd();
  glEnable(GL_LINE_SMOOTH);
}

void Brevant::drawDepthBar(GlMainWidget* glMainWidget, Camera* camera2D) {
  // A level count below 1 (a stale "DagLevel") is drawn as one level.
  const int levels = maxDepth < 1 ? 1 : maxDepth;
  // Laid out in widget pixels (as the mouse sees it), drawn in device pixels:
  // the same bar on a high-density screen, its text rasterised at full density.
  const int W = glMainWidget->width();
  const int H = glMainWidget->height();
  const float s = float(glMainWidget->devicePixelRatioF());
  // The caption and the numbers stand on the view's background; the boxes'
  // texts on the boxes' own colours, in black.
  const Color onBackground = textColor(glMainWidget);
  const int currentDepth = truncateToInt(depth->getNodeValue(neighborhoodGraphCentralNode));
  const int dagLevele = truncateToInt(dagLevel->getNodeValue(neighborhoodGraphCentralNode));
  // One box per level while they fit readably; the middle elided beyond.
  const DepthBarSlots slots(W, levels, dagLevele);
  const DepthBarGeometry bar(W, H, slots.count());
  // Level bounds in 64 bits: stale values near the int range must not overflow.
  const long long lastAncestorLevel = dagLevele;
  const long long lastSubtreeLevel = static_cast<long long>(dagLevele) + currentDepth;

  // The band stands on the view's empty background: the dimmed drawing of
  // deep levels passing under it would cross its boxes and texts.
  const float bandTop = float(depthBarBand(H)) / float(std::max(1, H));
  Gl2DRect backing(bandTop, 0, 0, 1, "", true);
  const GlScene* scene = glMainWidget->getScene();
  Color background = scene ? scene->getBackgroundColor() : Color(255, 255, 255, 255);
  background.a = 255;
  backing.setFillColor(background);
  backing.draw(0, camera2D);
  Gl2DRect veil(bandTop, 0, 0, 1, "", true);
  veil.setFillColor(veilColor(glMainWidget));
  veil.draw(0, camera2D);

  GlLabel caption = depthCaption(bar, s, onBackground);
  caption.draw(0, camera2D);

  // A widget narrower than a pixel per box has no room for the boxes.
  if (W / slots.count() == 0) return;

  const std::vector<std::string>& notes = glMainWidget->navigation().levelNotes();
  // The central node and its ancestors, collected in one upward walk.
  const std::vector<node> chain =
      ancestorChain(neighborhoodGraphCentralNode, lastAncestorLevel, originalGraph);
  PropertyInterface* viewLabel =
      originalGraph ? originalGraph->getProperty(names::VIEW_LABEL) : nullptr;
  // Every box's text at one size: the size a short text takes in the box's
  // text height; a longer one is elided at that size, never shrunk.
  const float textW = float(std::max(1, bar.boxWidth - bar.arrowOffset)) * s;
  const float textH = float(bar.boxHeight) * BOX_TEXT_SHARE * s;
  std::string probe;
  int uniform = 0;
  GlLabel sizing(Coord(0, 0, 0), Size(textW, textH, 0), BLACK, false);
  sizing.setText("0");
  sizing.fit(1e4, textH, probe, uniform);

  for (int slot = 0; slot < slots.count(); ++slot) {
    const int first = slots.firstLevel(slot), last = slots.lastLevel(slot);
    const bool run = first != last;
    std::string label;
    Color fill = OTHER_LEVEL_COLOR;
    if (last <= lastAncestorLevel) {
      fill = ANCESTOR_LEVEL_COLOR;
      const std::size_t steps = static_cast<std::size_t>(lastAncestorLevel - first);
      const node levelNode = chain[std::min(steps, chain.size() - 1)];
      if (viewLabel && !run) label = viewLabel->getNodeStringValue(levelNode);
    } else if (first > lastAncestorLevel && first <= lastSubtreeLevel) {
      fill = SUBTREE_LEVEL_COLOR;
    }
    // Below the centre the host's note for the level, if any (the number of
    // search matches there), in the box's otherwise empty middle.
    if (!run && first > lastAncestorLevel && glWidget &&
        static_cast<std::size_t>(first) < notes.size())
      label = notes[static_cast<std::size_t>(first)];
    if (run) label = ELIDED_TEXT;
    GlComplexPolygon box(bar.box(slot, s), fill, 0, "");
    box.setOutlineMode(true);
    box.setOutlineColor(BLACK);
    box.draw(0, camera2D);

    if (!label.empty()) {
      std::string shown;
      int pixels = 0;
      GlLabel text(Coord(bar.levelCentre(slot) * s, (bar.boxHeight / 2 + BAR_BOTTOM) * s, 0),
                   Size(textW, textH, 0), BLACK, false);
      text.setText(label);
      if (uniform > 0 && text.fit(textW, textH, shown, pixels, uniform)) {
        text.setText(shown);
        text.draw(0, camera2D);
      }
    }
    GlLabel number = levelNumber(bar, slot, run ? std::string(ELIDED_TEXT) : std::to_string(first),
                                 s, onBackground);
    number.draw(0, camera2D);
  }
}

}  // namespace vornis
