// The navigator's user actions on generated trees shown in a real Coravel
// view: a re-centring and a climb (neighbourhood build, the subtree's box and
// the flight at animation scale 0, so one jump and its frame), a hover over a
// child and a move over empty space (pick, recolouring and the widget's
// redraw), one frame of the overlay and the depth bar alone. Figures are
// compared as ratios between trees of different sizes measured in the same
// run: each family's "_Baseline" is the small tree (2,000-child star,
// 1,000-node random tree, 2,000-node path) or, for the depth bar, one level.
// The binding has no baseline. The 10,000,000-node random tree is generated
// here for the re-centrings a person makes on a tree that size (about 2 GB
// and a minute of set-up).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/CoravelView.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SelectedEntity.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>
#include <map>
#include <memory>

#include "BrevantInteractor.h"
#include "NodeNeighborhoodView.h"
#include "common/TreeGenerators.h"

namespace vornis {

// Reaches the component's private operations, as the tests do.
class BrevantTestAccess {
 public:
  static void build(Brevant& b, node n) { b.buildNeighborhoodGraph(n, b.originalGraph); }
  static BoundingBox subTreeBox(Brevant& b, node n) { return b.subTreeBoundingBox(n); }
  static node central(const Brevant& b) { return b.neighborhoodGraphCentralNode; }
  static void recentre(Brevant& b, node n) { b.recentre(n); }
  static void climb(Brevant& b) { b.climb(); }
  static void drawDepthBar(Brevant& b, GlMainWidget* w, Camera* c) { b.drawDepthBar(w, c); }
  static bool hovered(const Brevant& b, node n) { return b.selectedNode == n; }
  static GlGraphComposite* display(const Brevant& b) { return b.glNeighborhoodGraph; }
};

namespace {

using A = BrevantTestAccess;

// A tree shown in a Coravel view at 800 x 600 with the navigator installed.
struct Scene {
  std::unique_ptr<Graph> graph;
  std::unique_ptr<CoravelView> view;
  std::unique_ptr<BrevantInteractor> interactor;
  std::vector<unsigned int> parents;

  explicit Scene(std::vector<unsigned int> table) : parents(std::move(table)) {
    graph = bench::buildGraph(parents);
    view = std::make_unique<CoravelView>();
    view->setGraph(graph.get());
    interactor = std::make_unique<BrevantInteractor>(nullptr);
    interactor->construct();
    view->setInteractor(interactor.get());
    widget().resize(800, 600);
    widget().show();
    QApplication::processEvents();
    widget().draw();
  }
  ~Scene() {
    view->setInteractor(nullptr);
    view.reset();
  }
  GlMainWidget& widget() { return *view->getGlMainWidget(); }
  Brevant& brevant() { return *qobject_cast<Brevant*>(interactor->components().at(1)); }

  // The camera of "Main" on a small window around node n, so that it is
  // drawn large enough to be picked.
  QPoint focusOn(node n) {
    Coord c = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n);
    Camera& camera = widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera();
    camera.fitBox(BoundingBox(c - Coord(4, 4, 0), c + Coord(4, 4, 0)));
    widget().draw();
    Coord w = camera.worldTo2DViewport(c);
    return QPoint(int(w.x), widget().height() - int(w.y));
  }
};

// Scenes are built once per tree and kept for the whole run; they go before
// the application does.
std::map<std::string, std::unique_ptr<Scene>>& scenes() {
  static std::map<std::string, std::unique_ptr<Scene>> all;
  return all;
}

Scene& scene(const std::string& name) {
  auto& s = scenes()[name];
  if (!s) {
    if (name == "rrt10M") s = std::make_unique<Scene>(bench::randomRecursiveTree(10000000));
    if (name == "rrt1M") s = std::make_unique<Scene>(bench::randomRecursiveTree(1000000));
    if (name == "rrt1k") s = std::make_unique<Scene>(bench::randomRecursiveTree(1000));
    if (name == "path1000") s = std::make_unique<Scene>(bench::pathTree(1000));
    if (name == "single") s = std::make_unique<Scene>(bench::pathTree(1));
    if (name == "star200k") s = std::make_unique<Scene>(bench::starTree(200000));
    if (name == "star2k") s = std::make_unique<Scene>(bench::starTree(2000));
    if (name == "path200k") s = std::make_unique<Scene>(bench::pathTree(200000));
    if (name == "path2k") s = std::make_unique<Scene>(bench::pathTree(2000));
  }
  return *s;
}

// The first node with exactly `children` children, else the one with most.
node nodeWithChildren(const std::vector<unsigned int>& parents, unsigned int children) {
  std::vector<unsigned int> count(parents.size(), 0);
  for (unsigned int p : parents)
    if (p != node::INVALID_ID) ++count[p];
  unsigned int best = 0;
  for (unsigned int v = 0; v < parents.size(); ++v) {
    if (count[v] == children) return node(v);
    if (count[v] > count[best]) best = v;
  }
  return node(best);
}

node firstChild(const std::vector<unsigned int>& parents, node n) {
  for (unsigned int v = 0; v < parents.size(); ++v)
    if (parents[v] == n.id) return node(v);
  return n;
}

// --- Re-centring ----------------------------------------------------------------

// The whole re-centring a press makes, the flight reduced to its last step.
void recentre(benchmark::State& state, const std::string& name, node target) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  A::recentre(b, target);  // the subtree extents are made once, at the first zoom
  for (auto _ : state) A::recentre(b, target);
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
}

void RecentreRoot_Rrt1m(benchmark::State& state) {
  recentre(state, "rrt1M", node(bench::rootOf(scene("rrt1M").parents)));
}
void RecentreRoot_Baseline(benchmark::State& state) {
  recentre(state, "rrt1k", node(bench::rootOf(scene("rrt1k").parents)));
}

BENCHMARK(RecentreRoot_Rrt1m)->Unit(benchmark::kMillisecond);
BENCHMARK(RecentreRoot_Baseline)->Unit(benchmark::kMillisecond);

// The same without its frame: the neighbourhood build and the subtree's box.
// The rest of a re-centring is one frame of the view, timed next.
void recentreWithoutFrame(benchmark::State& state, const std::string& name, node target) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::subTreeBox(b, target);
  for (auto _ : state) {
    A::build(b, target);
    BoundingBox box = A::subTreeBox(b, target);
    benchmark::DoNotOptimize(box);
  }
}
void frame(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  for (auto _ : state) {
    s.widget().draw(false);
    glFinish();
  }
}

void RecentreRootNoFrame_Rrt1m(benchmark::State& state) {
  recentreWithoutFrame(state, "rrt1M", node(bench::rootOf(scene("rrt1M").parents)));
}
void RecentreRootNoFrame_Rrt10m(benchmark::State& state) {
  recentreWithoutFrame(state, "rrt10M", node(bench::rootOf(scene("rrt10M").parents)));
}
void RecentreRootNoFrame_Baseline(benchmark::State& state) {
  recentreWithoutFrame(state, "rrt1k", node(bench::rootOf(scene("rrt1k").parents)));
}
void ViewFrame_Rrt1m(benchmark::State& state) {
  frame(state, "rrt1M");
}
void ViewFrame_Baseline(benchmark::State& state) {
  frame(state, "rrt1k");
}
// The middle of a path: a subtree of half the tree, whose box the extents give at once.
void RecentrePathMiddleNoFrame_200k(benchmark::State& state) {
  recentreWithoutFrame(state, "path200k", node(100000));
}
void RecentrePathMiddleNoFrame_Baseline(benchmark::State& state) {
  recentreWithoutFrame(state, "path2k", node(1000));
}
BENCHMARK(RecentrePathMiddleNoFrame_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(RecentrePathMiddleNoFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(RecentreRootNoFrame_Rrt1m)->Unit(benchmark::kMillisecond);
BENCHMARK(RecentreRootNoFrame_Rrt10m)->Unit(benchmark::kMillisecond);
BENCHMARK(RecentreRootNoFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewFrame_Rrt1m)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewFrame_Baseline)->Unit(benchmark::kMillisecond);

// From a leaf of the star up to its centre: the neighbourhood of every child.
void climbToStarCentre(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  // One climb first: the subtree extents are made once, at the first zoom.
  A::build(b, node(1));
  A::climb(b);
  for (auto _ : state) {
    state.PauseTiming();
    A::build(b, node(1));
    state.ResumeTiming();
    A::climb(b);
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
}

void ClimbStar_200k(benchmark::State& state) {
  climbToStarCentre(state, "star200k");
}
void ClimbStar_Baseline(benchmark::State& state) {
  climbToStarCentre(state, "star2k");
}
BENCHMARK(ClimbStar_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(ClimbStar_Baseline)->Unit(benchmark::kMillisecond);

// The climb's two halves: the neighbourhood of the centre (its graph, its
// display composite, colour copies and labels), then the first frame that
// shows it (the display graph's arrays are built there).
void starCentreParts(benchmark::State& state, const std::string& name, bool frame) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  for (auto _ : state) {
    state.PauseTiming();
    A::build(b, node(1));
    s.widget().draw(false);
    glFinish();
    if (frame) A::build(b, node(0));
    state.ResumeTiming();
    if (frame) {
      s.widget().draw(false);
      glFinish();
    } else {
      A::build(b, node(0));
    }
  }
}
// The display graph's arrays alone, as the first frame of the centre builds them.
void starCentreArrays(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::build(b, node(0));
  GlGraphComposite* display = A::display(b);
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(display->getRenderer());
  for (auto _ : state) {
    renderer->invalidate();
    renderer->update(*display->getInputData());
  }
  state.counters["nodes"] = double(renderer->getNodeCount());
}
void StarCentreArrays_200k(benchmark::State& state) {
  starCentreArrays(state, "star200k");
}
void StarCentreArrays_Baseline(benchmark::State& state) {
  starCentreArrays(state, "star2k");
}
BENCHMARK(StarCentreArrays_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(StarCentreArrays_Baseline)->Unit(benchmark::kMillisecond);

void StarCentreNeighbourhood_200k(benchmark::State& state) {
  starCentreParts(state, "star200k", false);
}
void StarCentreNeighbourhood_Baseline(benchmark::State& state) {
  starCentreParts(state, "star2k", false);
}
void StarCentreFirstFrame_200k(benchmark::State& state) {
  starCentreParts(state, "star200k", true);
}
void StarCentreFirstFrame_Baseline(benchmark::State& state) {
  starCentreParts(state, "star2k", true);
}
BENCHMARK(StarCentreNeighbourhood_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(StarCentreNeighbourhood_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(StarCentreFirstFrame_200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StarCentreFirstFrame_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Re-centring at 10,000,000 nodes ----------------------------------------------
//
// What a person does on the 10,000,000-node random recursive tree (ids
// shuffled, generated here) against the same on the 1,000-node one, each
// with its flight at animation scale 0 (one jump and its frame): a click on
// a child of the root, a climb back, Home and a `goto` the root (a request
// through NavigationState, as the script and the search make), each from
// that child; and the first click after the tree was shown, when nothing of
// it has been asked for yet.

node firstChildOfRoot(const Scene& s) {
  return firstChild(s.parents, node(bench::rootOf(s.parents)));
}

// Each iteration starts at the root's first child, or at the root for a click.
template <typename Act>
void fromChild(benchmark::State& state, const std::string& name, bool startAtRoot, Act act) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  const node root(bench::rootOf(s.parents)), child = firstChildOfRoot(s);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  A::recentre(b, child);  // the renderer's buffers for a neighbourhood are warm
  for (auto _ : state) {
    state.PauseTiming();
    A::build(b, startAtRoot ? root : child);
    s.widget().draw(false);
    state.ResumeTiming();
    act(s, b, root, child);
  }
  if (A::central(b) != (startAtRoot ? child : root)) state.SkipWithError("did not arrive");
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
}

void click(benchmark::State& state, const std::string& name) {
  fromChild(state, name, true, [](Scene&, Brevant& b, node, node child) { A::recentre(b, child); });
}
void climbFromChild(benchmark::State& state, const std::string& name) {
  fromChild(state, name, false, [](Scene&, Brevant& b, node, node) { A::climb(b); });
}
void home(benchmark::State& state, const std::string& name) {
  fromChild(state, name, false, [](Scene& s, Brevant&, node, node) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.widget(), &key);
  });
}
void gotoRoot(benchmark::State& state, const std::string& name) {
  fromChild(state, name, false, [](Scene& s, Brevant&, node root, node) {
    if (!s.widget().navigation().requestCentre(root)) std::abort();
  });
}

// The tree shown anew (layout, shape, arrays and the navigator's binding,
// untimed), then its first click.
void firstClick(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  const node child = firstChildOfRoot(s);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  for (auto _ : state) {
    s.view->setInteractor(nullptr);
    s.interactor = std::make_unique<BrevantInteractor>(nullptr);
    s.interactor->construct();
    s.view->setGraph(s.graph.get());
    s.view->setInteractor(s.interactor.get());
    s.widget().draw();
    QElapsedTimer timer;
    timer.start();
    A::recentre(s.brevant(), child);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
}

void Click_10m(benchmark::State& state) {
  click(state, "rrt10M");
}
void Click_Baseline(benchmark::State& state) {
  click(state, "rrt1k");
}
void Climb_10m(benchmark::State& state) {
  climbFromChild(state, "rrt10M");
}
void Climb_Baseline(benchmark::State& state) {
  climbFromChild(state, "rrt1k");
}
void Home_10m(benchmark::State& state) {
  home(state, "rrt10M");
}
void Home_Baseline(benchmark::State& state) {
  home(state, "rrt1k");
}
void GotoRoot_10m(benchmark::State& state) {
  gotoRoot(state, "rrt10M");
}
void GotoRoot_Baseline(benchmark::State& state) {
  gotoRoot(state, "rrt1k");
}
void FirstClick_10m(benchmark::State& state) {
  firstClick(state, "rrt10M");
}
void FirstClick_Baseline(benchmark::State& state) {
  firstClick(state, "rrt1k");
}
BENCHMARK(Click_10m)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Click_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Climb_10m)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Climb_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Home_10m)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Home_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GotoRoot_10m)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GotoRoot_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstClick_10m)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(FirstClick_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// --- Hover over a child ------------------------------------------------------------

void hover(benchmark::State& state, const std::string& name, node centre) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::build(b, centre);
  const node child = firstChild(s.parents, centre);
  const QPoint at = s.focusOn(child);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s.widget(), &move);
  if (!A::hovered(b, child)) state.SkipWithError("the child is not under the cursor");
  for (auto _ : state) QCoreApplication::sendEvent(&s.widget(), &move);
}

void HoverStar_200k(benchmark::State& state) {
  hover(state, "star200k", node(0));
}
void HoverStar_Baseline(benchmark::State& state) {
  hover(state, "star2k", node(0));
}
void HoverTenChildNode_Rrt1m(benchmark::State& state) {
  hover(state, "rrt1M", nodeWithChildren(scene("rrt1M").parents, 10));
}
void HoverTenChildNode_Baseline(benchmark::State& state) {
  hover(state, "rrt1k", nodeWithChildren(scene("rrt1k").parents, 10));
}
BENCHMARK(HoverStar_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverStar_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverTenChildNode_Rrt1m)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverTenChildNode_Baseline)->Unit(benchmark::kMillisecond);

// The star as the view first shows it, whole: a move onto a child (pick,
// recolouring, redraw) and a move over empty space (pick only).
void overview(benchmark::State& state, const std::string& name, bool overChild) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::build(b, node(0));
  s.view->fitToScene();
  s.widget().draw();
  // Empty space inside the drawing: near its top left corner, left of the
  // fan of edges that leaves the centre.
  const auto* layout = s.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  const Coord centre = layout->getNodeValue(node(0)), first = layout->getNodeValue(node(1));
  QPoint at;
  s.widget().worldToWidget(
      Coord(first.x + 0.05f * (centre.x - first.x), centre.y - 0.1f * (centre.y - first.y), 0), at);
  if (overChild) {
    at = QPoint(-1, -1);
    // The children crowd into less than a pixel each: find a pixel of their
    // row where a move highlights one.
    Coord c = s.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(node(1));
    Coord w = s.widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().worldTo2DViewport(c);
    const int row = s.widget().height() - int(w.y);
    for (int k = 0; k < 7 * s.widget().width() && at.x() < 0; ++k) {
      const int x = k / 7, y = row + k % 7 - 3;
      QMouseEvent probe(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(&s.widget(), &probe);
      if (!A::hovered(b, node())) at = QPoint(x, y);
    }
  }
  QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&s.widget(), &move);
  if (overChild && A::hovered(b, node())) state.SkipWithError("no child under the cursor");
  SelectedEntity hit;
  if (!overChild && s.widget().pickNodesEdges(at.x(), at.y(), hit))
    state.SkipWithError("the point is not empty space");
  state.counters["x"] = at.x();
  state.counters["y"] = at.y();
  for (auto _ : state) QCoreApplication::sendEvent(&s.widget(), &move);
}

void HoverStarOverview_200k(benchmark::State& state) {
  overview(state, "star200k", true);
}
void HoverStarOverview_Baseline(benchmark::State& state) {
  overview(state, "star2k", true);
}
void EmptyMoveStarOverview_200k(benchmark::State& state) {
  overview(state, "star200k", false);
}
void EmptyMoveStarOverview_Baseline(benchmark::State& state) {
  overview(state, "star2k", false);
}
BENCHMARK(HoverStarOverview_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverStarOverview_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyMoveStarOverview_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyMoveStarOverview_Baseline)->Unit(benchmark::kMillisecond);

// --- Binding ------------------------------------------------------------------------

// Binding the component to the 1,000,000-node tree as a fresh view does: the
// tree test, "Depth" and "Dag Level" (their properties are removed first, out
// of the timing), the largest level, the root and the first neighbourhood.
// Compare with TreePasses_Baseline of bench_core (the same passes over CSR arrays).
void Bind_Rrt1m(benchmark::State& state) {
  Scene& s = scene("rrt1M");
  Brevant& b = s.brevant();
  for (auto _ : state) {
    state.PauseTiming();
    s.graph->delLocalProperty(names::DEPTH);
    s.graph->delLocalProperty(names::DAG_LEVEL);
    state.ResumeTiming();
    b.viewChanged(s.view.get());
  }
}
BENCHMARK(Bind_Rrt1m)->Unit(benchmark::kMillisecond);

// --- One overlay frame ----------------------------------------------------------------

void overlayFrame(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::build(b, node(static_cast<unsigned int>(s.parents.size() - 1)));  // the bottom node
  s.widget().draw();
  s.widget().makeCurrent();
  for (auto _ : state) {
    b.draw(&s.widget());
    glFinish();
  }
}

void OverlayFramePath_200k(benchmark::State& state) {
  overlayFrame(state, "path200k");
}
void OverlayFramePath_Baseline(benchmark::State& state) {
  overlayFrame(state, "path2k");
}
BENCHMARK(OverlayFramePath_200k)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlayFramePath_Baseline)->Unit(benchmark::kMillisecond);

// --- Whole frames --------------------------------------------------------------------

// One frame of the widget as a person sees it with the navigator centred on
// the root: the view's graph, the veil, the overlay and the depth bar. Trees
// 0: 1,000-node random tree (the baseline), 1: 1,000,000-node random tree,
// 2: 200,000-child star; zoom 0: the whole tree, 1: a 30th of its width
// around its middle, 2: about 20 nodes across, on a node in the middle of
// the ids.
void WidgetFrame(benchmark::State& state) {
  static const char* names[] = {"rrt1k", "rrt1M", "star200k"};
  Scene& s = scene(names[state.range(0)]);
  Brevant& b = s.brevant();
  A::build(b, node(bench::rootOf(s.parents)));
  s.view->fitToScene();
  Camera& camera = s.widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera();
  if (state.range(1) > 0) {
    BoundingBox box = s.widget().getScene()->getLayer(names::MAIN_LAYER)->getBoundingBox();
    const bool mid = state.range(1) == 1;
    const float span = mid ? box.width() / 30.f : 40.f;
    const Coord c = mid ? box.center()
                        : s.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)
                              ->getNodeValue(node(unsigned(s.parents.size() / 2)));
    camera.fitBox(
        BoundingBox(c - Coord(span / 2, span * 0.375f, 0), c + Coord(span / 2, span * 0.375f, 0)));
  }
  s.widget().draw(false);
  const unsigned long rendered = s.widget().sceneRenderCount();
  for (auto _ : state) {
    s.widget().draw(false);
    glFinish();
  }
  if (s.widget().sceneRenderCount() - rendered < static_cast<unsigned long>(state.iterations()))
    state.SkipWithError("the widget did not render every frame");
  // With VORNIS_BENCH_FRAMES set to a folder, the frame is saved there as
  // widget-TREE-ZOOM.png, to compare two builds' pictures.
  if (const char* folder = std::getenv("VORNIS_BENCH_FRAMES"); folder && *folder)
    s.widget().grabFrame().save(
        QString("%1/widget-%2-%3.png").arg(folder).arg(state.range(0)).arg(state.range(1)));
  s.view->fitToScene();
}
BENCHMARK(WidgetFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The depth bar alone at 800 x 600: 1,000 levels, more than the widget has
// pixels, against one level.
void depthBar(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  A::build(b, node(static_cast<unsigned int>(s.parents.size() - 1)));
  s.widget().draw();
  s.widget().makeCurrent();
  Camera camera2D(s.widget().getScene(), false);
  for (auto _ : state) {
    camera2D.initGl();
    A::drawDepthBar(b, &s.widget(), &camera2D);
    glFinish();
  }
}

void DepthBar_1000Levels(benchmark::State& state) {
  depthBar(state, "path1000");
}
void DepthBar_Baseline(benchmark::State& state) {
  depthBar(state, "single");
}
BENCHMARK(DepthBar_1000Levels)->Unit(benchmark::kMicrosecond);
BENCHMARK(DepthBar_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornis

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vornis::scenes().clear();
  return 0;
}
