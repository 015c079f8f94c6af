#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/CoravelView.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Event.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <algorithm>

namespace vornis {

namespace {

const Color NODE_COLOR(106, 160, 222);
const Color NODE_BORDER_COLOR(30, 60, 110);
const Color EDGE_COLOR(140, 140, 150);
const Color BACKGROUND_COLOR(255, 255, 255);

template <typename T>
T* missingProperty(Graph* graph, const char* name) {
  return graph->existProperty(name) ? nullptr : graph->getProperty<T>(name);
}

// The opening fit of a wide tree is limited by its width: with the default
// level gap it would be a thin strip. The level gap grows until the drawing
// is at least this fraction of the view's height at that fit (the fit adds
// 5% around the box), and until neighbouring levels are at least
// LABEL_ROOM_PX apart on screen, room for a line of labels. It never
// shrinks below the default, so a deep narrow tree stays as it is.
constexpr double OPENING_HEIGHT_FRACTION = 0.4;
constexpr double FIT_MARGIN = 1.05;
constexpr double LABEL_ROOM_PX = 16.0;

double openingLevelGap(const TidyTreeLayout& tidy, double defaultGap, double viewWidth,
                       double viewHeight) {
  const uint32_t levels = tidy.numberOfLevels();
  const double width = tidy.right() - tidy.left();
  if (levels < 2 || width <= 0 || viewWidth <= 0 || viewHeight <= 0) return defaultGap;
  const double gaps = levels - 1;
  const double wanted = OPENING_HEIGHT_FRACTION * FIT_MARGIN * width * viewHeight / viewWidth;
  const double forShape = defaultGap + (wanted - tidy.height()) / gaps;
  const double forLabels = LABEL_ROOM_PX * FIT_MARGIN * width / viewWidth;
  return std::max({defaultGap, forShape, forLabels});
}

}  // namespace

// Tells the view when its graph is destroyed.
class CoravelView::GraphWatcher : public Observable {
 public:
  explicit GraphWatcher(CoravelView* view) : view(view) {}
  void treatEvent(const Event& event) override {
    if (event.kind() == Event::Kind::DELETED && event.sender() == view->shown) view->graphDeleted();
  }

 private:
  CoravelView* view;
};

CoravelView::CoravelView() : watcher(std::make_unique<GraphWatcher>(this)) {
  getGlMainWidget()->getScene()->setBackgroundColor(BACKGROUND_COLOR);
}

CoravelView::~CoravelView() {
  setInteractor(nullptr);
  removeComposite();
  if (shown) shown->removeListener(watcher.get());
}

// The composite drops the graph by itself and stays in the scene, empty,
// until the next setGraph: it is not deleted while the graph's listeners
// are being told.
void CoravelView::graphDeleted() {
  shown = nullptr;
}

std::string CoravelView::name() const {
  return "Coravel";
}

void CoravelView::setGraph(Graph* graph) {
  removeComposite();
  if (shown) shown->removeListener(watcher.get());
  shown = graph;
  if (graph) {
    graph->addListener(watcher.get());
    fillMissingProperties();
    layoutGraph();
    buildScene();
    fitToScene();
  }
  getGlMainWidget()->draw();
}

void CoravelView::fillMissingProperties() {
  Graph* g = shown;
  missingProperty<LayoutProperty>(g, "viewLayout");
  missingProperty<SizeProperty>(g, "viewSize");  // default (1,1,1)
  missingProperty<DoubleProperty>(g, "viewRotation");
  if (ColorProperty* color = missingProperty<ColorProperty>(g, "viewColor")) {
    color->setAllNodeValue(NODE_COLOR);
    color->setAllEdgeValue(EDGE_COLOR);
  }
  if (ColorProperty* border = missingProperty<ColorProperty>(g, "viewBorderColor")) {
    border->setAllNodeValue(NODE_BORDER_COLOR);
    border->setAllEdgeValue(EDGE_COLOR);
  }
  missingProperty<StringProperty>(g, "viewLabel");
}

void CoravelView::layoutGraph() {
  Graph* g = shown;
  if (!g) return;
  LayoutProperty* layout = g->getProperty<LayoutProperty>("viewLayout");
  if (!layout) return;  // the name is taken by another type
  TidyTreeLayout tidy;
  tidy.setGraph(g);
  if (g->existProperty("viewSize"))
    if (const SizeProperty* size = g->getProperty<SizeProperty>("viewSize"))
      passNodeSizes(tidy, *size);
  passGroups(tidy, *g);
  tidy.compute();
  const QWidget* widget = getGlMainWidget();
  tidy.setLevelGap(
      openingLevelGap(tidy, TidyTreeLayout::Spacing().levelGap, widget->width(), widget->height()));
  storeLayout(tidy, g, *layout);
}

// Sizes per node only when some node has one of its own: a size property
// that holds just its default (the common case) costs the layout nothing.
void CoravelView::passNodeSizes(TidyTreeLayout& tidy, const SizeProperty& size) {
  const Size& common = size.getNodeDefaultValue();
  tidy.setDefaultNodeSize(common.getW(), common.getH());
  if (size.nodeStore().storedCount() == 0) return;
  const uint32_t n = tidy.numberOfNodes();
  std::vector<float> widths(n), heights(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Size& s = size.getNodeValue(tidy.nodeAt(i));
    widths[i] = s.getW();
    heights[i] = s.getH();
  }
  tidy.setNodeSizes(std::move(widths), std::move(heights));
}

// Group nodes ("viewGroup" true: "K others" of a display tree) sit over
// their last child, so that nested groups stack their rows under each
// other instead of drifting right. Only the few stored values are read;
// their layout indices are their ids unless the graph has holes.
void CoravelView::passGroups(TidyTreeLayout& tidy, const Graph& g) {
  if (!g.existProperty("viewGroup")) return;
  const auto* groups = dynamic_cast<const BooleanProperty*>(g.getProperty("viewGroup"));
  if (!groups || groups->getNodeDefaultValue()) return;
  std::vector<unsigned int> ids = groups->nodeStore().storedIds();
  if (ids.empty()) return;
  std::sort(ids.begin(), ids.end());
  std::vector<uint32_t> indices;
  const uint32_t n = tidy.numberOfNodes();
  const bool byId = std::all_of(
      ids.begin(), ids.end(), [&](unsigned int id) { return id < n && tidy.nodeAt(id).id == id; });
  if (byId) {
    indices.assign(ids.begin(), ids.end());
  } else {
    for (uint32_t i = 0; i < n; ++i)
      if (std::binary_search(ids.begin(), ids.end(), tidy.nodeAt(i).id)) indices.push_back(i);
  }
  tidy.setOverLastChild(std::move(indices));
}

// A root graph's positions go straight into a store indexed by node id that
// the property adopts: no list of nodes and coordinates on the side. A
// sub-graph shares the property with nodes it does not hold, whose values
// stay: it writes its own nodes only.
void CoravelView::storeLayout(const TidyTreeLayout& tidy, Graph* g, LayoutProperty& layout) {
  const uint32_t n = tidy.numberOfNodes();
  auto coord = [](double x, double y) {
    return Coord(static_cast<float>(x), static_cast<float>(y), 0.f);
  };
  if (g->getRoot() == g) {
    ValueStore<Coord> values(layout.getNodeDefaultValue());
    if (n) values.reserve(n, tidy.nodeAt(n - 1).id + 1);  // indices follow the ids
    tidy.forEachPlacement(
        [&](uint32_t i, double x, double y) { values.set(tidy.nodeAt(i).id, coord(x, y)); });
    layout.adoptNodeValues(std::move(values));
    return;
  }
  std::vector<node> nodes;
  std::vector<Coord> coords;
  nodes.reserve(n);
  coords.reserve(n);
  tidy.forEachPlacement([&](uint32_t i, double x, double y) {
    nodes.push_back(tidy.nodeAt(i));
    coords.push_back(coord(x, y));
  });
  layout.setNodeValues(nodes, coords);
}

void CoravelView::buildScene() {
  GlScene* scene = getGlMainWidget()->getScene();
  GlLayer* main = scene->getLayer("Main");
  if (!main) {
    main = new GlLayer("Main", scene, true);
    scene->addLayer(main);
  }
  composite = new GlGraphComposite(shown);
  main->addGlEntity(composite, "graph");
  scene->setGlGraphComposite(composite);
}

void CoravelView::fitToScene() {
  if (!composite) return;
  getGlMainWidget()->syncViewport();
  getGlMainWidget()->getScene()->centerScene();
}

void CoravelView::removeComposite() {
  if (!composite) return;
  GlScene* scene = getGlMainWidget()->getScene();
  for (GlLayer* layer : scene->getLayers())
    for (const auto& entry :
         std::vector<std::pair<std::string, GlSimpleEntity*>>(layer->getGlEntities()))
      if (entry.second == composite) layer->deleteGlEntity(entry.first);
  if (scene->getGlGraphComposite() == composite) scene->setGlGraphComposite(nullptr);
  delete composite;
  composite = nullptr;
}

}  // namespace vornis
