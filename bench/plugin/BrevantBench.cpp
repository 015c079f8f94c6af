// The navigator's user actions on generated trees shown in a real Coravel
// view: a re-centring (neighbourhood build and the subtree's bounding box,
// without the animation), a hover over a child (pick, recolouring and the
// widget's redraw) and one frame of the overlay. Figures are compared as
// ratios between trees of different sizes measured in the same run: each
// family's "_Baseline" is the small tree (2,000-child star, 1,000-node random
// tree, 2,000-node path). The re-centrings and the binding have no baseline.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/CoravelView.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <QApplication>
#include <QMouseEvent>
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
  static bool hovered(const Brevant& b, node n) { return b.selectedNode == n; }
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
    Coord c = graph->getProperty<LayoutProperty>("viewLayout")->getNodeValue(n);
    Camera& camera = widget().getScene()->getLayer("Main")->getCamera();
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
    if (name == "rrt1M") s = std::make_unique<Scene>(bench::randomRecursiveTree(1000000));
    if (name == "rrt1k") s = std::make_unique<Scene>(bench::randomRecursiveTree(1000));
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
    if (p != bench::NO_PARENT) ++count[p];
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

void recentre(benchmark::State& state, const std::string& name, node target) {
  Scene& s = scene(name);
  Brevant& b = s.brevant();
  for (auto _ : state) {
    A::build(b, target);
    BoundingBox box = A::subTreeBox(b, target);
    benchmark::DoNotOptimize(box);
  }
}

void Recentre_RootRrt1m(benchmark::State& state) {
  recentre(state, "rrt1M", node(bench::rootOf(scene("rrt1M").parents)));
}
void Recentre_Star200k(benchmark::State& state) {
  recentre(state, "star200k", node(0));
}
void Recentre_PathMiddle200k(benchmark::State& state) {
  recentre(state, "path200k", node(100000));
}
BENCHMARK(Recentre_RootRrt1m)->Unit(benchmark::kMillisecond);
BENCHMARK(Recentre_Star200k)->Unit(benchmark::kMillisecond);
BENCHMARK(Recentre_PathMiddle200k)->Unit(benchmark::kMillisecond);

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
    s.graph->delLocalProperty("Depth");
    s.graph->delLocalProperty("DagLevel");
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
