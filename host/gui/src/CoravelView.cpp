/*
 * Shows a graph in the main layer of a widget's scene and keeps scene, graph and chosen layout in
 * step. A CoravelSetup lays the graph out and builds its composite; show() takes that composite
 * over, fits the camera to it and hands back what was there, which restore() can put back. The
 * view holds the composite by a raw pointer but owns it, and detachComposite() turns it into a
 * unique_ptr again. The watcher follows the shown graph, so its deletion clears the pointer.
 */
#include <vornis/Camera.h>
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
#include <algorithm>

namespace vornis {

namespace {

const Color BACKGROUND_COLOR(255, 255, 255);
// The share around the drawing a fit leaves, as GlScene::centerScene does.
constexpr double FIT_MARGIN = 1.05;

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
  // Done here rather than left to the base destructor, where virtual calls no longer reach this
  // class.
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
  // The order matters: store() writes what layOut() computed and then creates the composite, which
  // buildArrays() needs.
  CoravelSetup setup(graph, widget->width(), widget->height(), chosen);
  setup.layOut();
  setup.store();
  setup.buildArrays();
  show(setup);
}

CoravelView::Replaced::Replaced() = default;
CoravelView::Replaced::~Replaced() = default;
CoravelView::Replaced::Replaced(Replaced&&) noexcept = default;
CoravelView::Replaced& CoravelView::Replaced::operator=(Replaced&&) noexcept = default;

// The old graph, camera, composite and scale are saved before anything changes. The camera is
// copied, since the fit below overwrites the layer's own.
CoravelView::Replaced CoravelView::show(CoravelSetup& setup) {
  Replaced replaced;
  replaced.replacedGraph = shown;
  if (GlLayer* main = getGlMainWidget()->getScene()->getLayer(names::MAIN_LAYER))
    replaced.camera = std::make_unique<Camera>(main->getCamera());
  replaced.composite = detachComposite();
  replaced.lengthScale = shownScale;
  if (shown) shown->removeListener(watcher.get());
  shown = setup.graph();
  shownScale = setup.lengthScale();
  if (shown) {
    shown->addListener(watcher.get());
    composite = setup.takeComposite().release();
    // A setup whose store() was not run has no composite to give.
    if (!composite) composite = new GlGraphComposite(shown);
    buildScene();
    fitToScene();
  }
  getGlMainWidget()->draw();
  return replaced;
}

void CoravelView::restore(Replaced replaced) {
  removeComposite();
  if (shown) shown->removeListener(watcher.get());
  shown = replaced.replacedGraph;
  shownScale = replaced.lengthScale;
  if (shown) {
    shown->addListener(watcher.get());
    composite = replaced.composite ? replaced.composite.release() : new GlGraphComposite(shown);
    buildScene();
    // The saved camera brings back the earlier pan and zoom; the fit is only for a state saved
    // without one.
    if (GlLayer* main = getGlMainWidget()->getScene()->getLayer(names::MAIN_LAYER);
        main && replaced.camera)
      main->getCamera() = *replaced.camera;
    else
      fitToScene();
  }
  getGlMainWidget()->draw();
}

void CoravelView::layoutGraph() {
  if (!shown) return;
  const QWidget* widget = getGlMainWidget();
  CoravelSetup setup(shown, widget->width(), widget->height(), chosen);
  // A layout that returns false stores nothing, so the old positions and scale stay. The camera is
  // not refitted here.
  if (setup.layOut()) {
    setup.storeLayout();
    shownScale = setup.lengthScale();
  }
  showEdgesAsTheLayoutDoes();
}

void CoravelView::setLayoutChoice(const LayoutChoice& choice) {
  // The icicle's bars and the phylogram's smaller inner nodes are sizes
  // of their own, which another layout does not keep.
  const bool leavingBars =
      chosen.kind != choice.kind &&
      (chosen.kind == LayoutChoice::Kind::WEIGHTED || chosen.kind == LayoutChoice::Kind::PHYLOGRAM);
  chosen = choice;
  if (leavingBars && shown && shown->existProperty(names::VIEW_SIZE))
    if (auto* size = dynamic_cast<SizeProperty*>(shown->getProperty(names::VIEW_SIZE)))
      size->setAllNodeValue(size->getNodeDefaultValue());
}

// The icicle's bars need no edges; a phylogram's branches are elbows.
void CoravelView::showEdgesAsTheLayoutDoes() {
  if (!composite) return;
  GlGraphRenderingParameters* parameters = composite->getRenderingParametersPointer();
  parameters->setDisplayEdges(chosen.kind != LayoutChoice::Kind::WEIGHTED);
  parameters->setElbowEdges(chosen.kind == LayoutChoice::Kind::PHYLOGRAM);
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
  GlMainWidget* widget = getGlMainWidget();
  widget->syncViewport();
  GlScene* scene = widget->getScene();
  scene->centerScene();
  // With a band kept by the interactor, the drawing goes above it: fitted
  // into the rest of the height, its centre in the middle of that rest.
  GlLayer* main = scene->getLayer(names::MAIN_LAYER);
  const int band = widget->bottomBand(), height = widget->height();
  // Without a band, or with one that leaves no height, the centred fit above stands.
  if (!main || band <= 0 || band >= height) return;
  const BoundingBox box = main->getBoundingBox();
  const Viewport vp = main->getCamera().getViewport();
  if (!box.isValid() || vp.width <= 0 || vp.height <= 0) return;
  // From widget units to viewport pixels: a band of 100 in a widget 500 high with a viewport of
  // 1000 gives 200.
  const double bandPixels = double(band) * vp.height / height;
  // The floor keeps a flat or single-point drawing from dividing by zero.
  const double w = std::max(1e-9, double(box.width()) * FIT_MARGIN);
  const double h = std::max(1e-9, double(box.height()) * FIT_MARGIN);
  // The tighter direction decides. A 100 by 100 box in a 1000 by 800 viewport with a 100-pixel
  // band gives min(1000 / 105, 700 / 105), about 6.67.
  const double scale = std::min(vp.width / w, (vp.height - bandPixels) / h);  // pixels per unit
  const Coord c = box.center();
  const double halfW = vp.width / scale / 2, halfH = vp.height / scale / 2;
  // Lowering the camera's centre raises the drawing by half the band. In the example that is 7.5
  // units: the view spans c.y - 67.5 to c.y + 52.5, and the band covers its lowest 15.
  const double centreY = c.y - bandPixels / 2 / scale;
  main->getCamera().fitBox(
      BoundingBox(Coord(float(c.x - halfW), float(centreY - halfH), box.min.z),
                  Coord(float(c.x + halfW), float(centreY + halfH), box.max.z)));
}

// Dropping the returned pointer deletes the composite.
void CoravelView::removeComposite() {
  detachComposite();
}

std::unique_ptr<GlGraphComposite> CoravelView::detachComposite() {
  if (!composite) return nullptr;
  GlScene* scene = getGlMainWidget()->getScene();
  // Walks a copy of each layer's entries, because deleteGlEntity() changes the list being
  // searched.
  for (GlLayer* layer : scene->getLayers())
    for (const auto& entry :
         std::vector<std::pair<std::string, GlSimpleEntity*>>(layer->getGlEntities()))
      if (entry.second == composite) layer->deleteGlEntity(entry.first);
  // The scene must not keep a pointer to a composite the caller may delete.
  if (scene->getGlGraphComposite() == composite) scene->setGlGraphComposite(nullptr);
  std::unique_ptr<GlGraphComposite> detached(composite);
  composite = nullptr;
  return detached;
}

}  // namespace vornis
