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

// The graph's nodes with dense local indices and their out-neighbours as
// child lists (CSR), plus the sources in node order.
struct LocalForest {
  std::vector<node> nodes;
  std::vector<uint32_t> offsets, targets, roots;
};

LocalForest localForest(const Graph* graph) {
  LocalForest f;
  f.nodes.reserve(graph->numberOfNodes());
  forEach(graph->getNodes(), [&](node n) { f.nodes.push_back(n); });
  uint32_t maxId = 0;
  for (node n : f.nodes) maxId = std::max(maxId, n.id);
  std::vector<uint32_t> local(f.nodes.empty() ? 0 : size_t(maxId) + 1, TidyTreeLayout::NO_PARENT);
  for (uint32_t i = 0; i < f.nodes.size(); ++i) local[f.nodes[i].id] = i;
  f.offsets.reserve(f.nodes.size() + 1);
  f.targets.reserve(graph->numberOfEdges());
  f.offsets.push_back(0);
  for (uint32_t i = 0; i < f.nodes.size(); ++i) {
    const node n = f.nodes[i];
    forEach(graph->getOutNodes(n), [&](node c) {
      if (c.id < local.size() && local[c.id] != TidyTreeLayout::NO_PARENT)
        f.targets.push_back(local[c.id]);
    });
    f.offsets.push_back(static_cast<uint32_t>(f.targets.size()));
    if (graph->indeg(n) == 0) f.roots.push_back(i);
  }
  return f;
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
  SizeProperty* size =
      g->existProperty("viewSize") ? g->getProperty<SizeProperty>("viewSize") : nullptr;
  const LocalForest forest = localForest(g);
  TidyTreeLayout tidy;
  tidy.setChildren(forest.offsets, forest.targets, forest.roots);
  if (size) {
    std::vector<float> widths(forest.nodes.size()), heights(forest.nodes.size());
    for (size_t i = 0; i < forest.nodes.size(); ++i) {
      const Size& s = size->getNodeValue(forest.nodes[i]);
      widths[i] = s.getW();
      heights[i] = s.getH();
    }
    tidy.setNodeSizes(widths, heights);
  }
  tidy.compute();
  for (uint32_t i = 0; i < forest.nodes.size(); ++i)
    layout->setNodeValue(forest.nodes[i], Coord(static_cast<float>(tidy.xOf(i)),
                                                static_cast<float>(tidy.yOf(i)), 0.f));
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
