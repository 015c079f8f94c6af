#include <vornis/Color.h>
#include <vornis/CoravelSetup.h>
#include <vornis/CoravelView.h>
#include <vornis/Event.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>

namespace vornis {

namespace {

const Color BACKGROUND_COLOR(255, 255, 255);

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
  return names::CORAVEL_VIEW;
}

void CoravelView::setGraph(Graph* graph) {
  if (!graph) {
    removeComposite();
    if (shown) shown->removeListener(watcher.get());
    shown = nullptr;
    getGlMainWidget()->draw();
    return;
  }
  const QWidget* widget = getGlMainWidget();
  CoravelSetup setup(graph, widget->width(), widget->height());
  prepare(setup);
  setup.layOut();
  setup.store();
  setup.buildArrays();
  show(setup);
}

void CoravelView::show(CoravelSetup& setup) {
  removeComposite();
  if (shown) shown->removeListener(watcher.get());
  shown = setup.graph();
  if (shown) {
    shown->addListener(watcher.get());
    composite = setup.takeComposite().release();
    if (!composite) composite = new GlGraphComposite(shown);
    buildScene();
    fitToScene();
  }
  getGlMainWidget()->draw();
}

void CoravelView::layoutGraph() {
  if (!shown) return;
  const QWidget* widget = getGlMainWidget();
  CoravelSetup setup(shown, widget->width(), widget->height());
  prepare(setup);
  if (setup.layOut()) setup.storeLayout();
  showEdgesAsTheLayoutDoes();
}

void CoravelView::prepare(CoravelSetup& setup) const {
  setup.setLayout(chosenLayout);
}

void CoravelView::setLayout(CoravelLayout layout) {
  const bool backToTidy = chosenLayout.kind == CoravelLayout::Kind::WEIGHTED &&
                          layout.kind == CoravelLayout::Kind::TIDY;
  chosenLayout = std::move(layout);
  if (backToTidy && shown && shown->existProperty(names::VIEW_SIZE))
    if (auto* size = dynamic_cast<SizeProperty*>(shown->getProperty(names::VIEW_SIZE)))
      size->setAllNodeValue(size->getNodeDefaultValue());
}

void CoravelView::showEdgesAsTheLayoutDoes() {
  if (composite)
    composite->getRenderingParametersPointer()->setDisplayEdges(chosenLayout.kind !=
                                                                CoravelLayout::Kind::WEIGHTED);
}

void CoravelView::buildScene() {
  GlScene* scene = getGlMainWidget()->getScene();
  GlLayer* main = scene->getLayer(names::MAIN_LAYER);
  if (!main) {
    main = new GlLayer(names::MAIN_LAYER, scene, true);
    scene->addLayer(main);
  }
  main->addGlEntity(composite, names::GRAPH_ENTITY);
  scene->setGlGraphComposite(composite);
  showEdgesAsTheLayoutDoes();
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
