// Reach: what a re-centring shows and what the weighted layout costs, in a
// real Coravel view of 800 x 600 with the navigator, on random recursive
// trees (ids shuffled) generated here.
//
//   FramingLargestChild_Rrt3m   a click on the 3,000,000-node tree's largest
//                               child; counters: the children's row as a
//                               share of the view's width (rowShare), the
//                               pixels between the row's lowest mark and the
//                               depth bar's band (clearOfBar, > 0: above it)
//   Frame_<layout>_<size>       one frame of the view after the flight onto
//                               the root's first child
//   Click_<layout>_<size>       a re-centring onto the root's first child
//                               (rebuild, box, flight at scale 0 and its frame)
//   Hover_<layout>_<size>       a move over a child of the centre
//   FrameDeep_<layout>_<size>   one frame after a re-centring five levels down,
//                               where most of each row lies off the view
//
// Each family's _Baseline is the 1,000-node tree in the same layout: the
// ratios <size>/_Baseline are what must hold, for the tidy and the weighted
// layout alike.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/CoravelView.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutChoice.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <QApplication>
#include <QMouseEvent>
#include <map>
#include <memory>

#include "BrevantInteractor.h"
#include "common/TreeGenerators.h"

namespace vornis {

class BrevantTestAccess {
 public:
  static void build(Brevant& b, node n) { b.buildNeighborhoodGraph(n, b.originalGraph); }
  static void recentre(Brevant& b, node n) { b.recentre(n); }
  static node central(const Brevant& b) { return b.neighborhoodGraphCentralNode; }
  static bool hovered(const Brevant& b, node n) { return b.selectedNode == n; }
};

namespace {

using A = BrevantTestAccess;
constexpr int WIDTH = 800, HEIGHT = 600;

struct Scene {
  std::vector<unsigned int> parents;
  std::vector<std::vector<unsigned int>> children;
  std::unique_ptr<Graph> graph;
  std::unique_ptr<CoravelView> view;
  std::unique_ptr<BrevantInteractor> interactor;

  Scene(std::vector<unsigned int> table, LayoutChoice::Kind kind) : parents(std::move(table)) {
    children.resize(parents.size());
    for (unsigned int v = 0; v < parents.size(); ++v)
      if (parents[v] != node::INVALID_ID) children[parents[v]].push_back(v);
    graph = bench::buildGraph(parents);
    view = std::make_unique<CoravelView>();
    view->getGlMainWidget()->resize(WIDTH, HEIGHT);
    LayoutChoice choice;
    choice.kind = kind;
    view->setLayoutChoice(choice);
    view->setGraph(graph.get());
    interactor = std::make_unique<BrevantInteractor>(nullptr);
    interactor->construct();
    view->setInteractor(interactor.get());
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
  node root() const { return node(bench::rootOf(parents)); }
  node firstChild(node n) const {
    return children[n.id].empty() ? n : node(children[n.id].front());
  }
  // The child of n with the most nodes below it.
  node largestChild(node n) const {
    std::vector<unsigned int> size(parents.size(), 1);
    // Children have larger ids than their parents before the shuffle; sum by a
    // breadth-first order instead, leaves first.
    std::vector<unsigned int> order{root().id};
    for (std::size_t i = 0; i < order.size(); ++i)
      for (unsigned int c : children[order[i]]) order.push_back(c);
    for (std::size_t i = order.size(); i-- > 1;) size[parents[order[i]]] += size[order[i]];
    unsigned int best = children[n.id].front();
    for (unsigned int c : children[n.id])
      if (size[c] > size[best]) best = c;
    return node(best);
  }
  node levelsDown(node n, int levels) const {
    for (int i = 0; i < levels && !children[n.id].empty(); ++i) n = largestChild(n);
    return n;
  }
  // Where node n is drawn, in widget pixels (y from the top).
  QPoint at(node n) {
    QPoint p;
    widget().worldToWidget(graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n),
                           p);
    return p;
  }
};

std::map<std::string, std::unique_ptr<Scene>>& scenes() {
  static std::map<std::string, std::unique_ptr<Scene>> all;
  return all;
}

Scene& scene(const std::string& name) {
  auto& s = scenes()[name];
  if (s) return *s;
  const bool weighted = name.rfind("weighted", 0) == 0;
  const LayoutChoice::Kind kind =
      weighted ? LayoutChoice::Kind::WEIGHTED : LayoutChoice::Kind::TIDY;
  unsigned int nodes = 1000;
  if (name.find("1M") != std::string::npos) nodes = 1000000;
  if (name.find("3M") != std::string::npos) nodes = 3000000;
  s = std::make_unique<Scene>(bench::randomRecursiveTree(nodes), kind);
  return *s;
}

// The pixels of n's box and of its children's, y from the top.
struct PixelRow {
  double left = 1e18, right = -1e18, bottom = -1e18;
};
PixelRow rowPixels(Scene& s, node centre) {
  PixelRow row;
  auto* layout = s.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* size = s.graph->getProperty<SizeProperty>(names::VIEW_SIZE);
  auto add = [&](node n) {
    const Coord c = layout->getNodeValue(n);
    const Size z = size->getNodeValue(n);
    QPoint a, b;
    s.widget().worldToWidget(c - Coord(z.getW() / 2, z.getH() / 2, 0), a);
    s.widget().worldToWidget(c + Coord(z.getW() / 2, z.getH() / 2, 0), b);
    row.left = std::min({row.left, double(a.x()), double(b.x())});
    row.right = std::max({row.right, double(a.x()), double(b.x())});
    row.bottom = std::max({row.bottom, double(a.y()), double(b.y())});
  };
  add(centre);
  for (unsigned int c : s.children[centre.id]) add(node(c));
  return row;
}

void FramingLargestChild_Rrt3m(benchmark::State& state) {
  Scene& s = scene("tidy3M");
  const node target = s.largestChild(s.root());
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  for (auto _ : state) {
    A::recentre(s.brevant(), s.root());
    A::recentre(s.brevant(), target);
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
  if (A::central(s.brevant()) != target) state.SkipWithError("did not arrive");
  const PixelRow row = rowPixels(s, target);
  const int band = 40 + HEIGHT / 20;  // the depth bar's band from the bottom edge
  state.counters["children"] = double(s.children[target.id].size());
  state.counters["rowShare"] = (row.right - row.left) / WIDTH;
  state.counters["clearOfBar"] = (HEIGHT - band) - row.bottom;
}
BENCHMARK(FramingLargestChild_Rrt3m)->Unit(benchmark::kMillisecond)->Iterations(1);

void frame(benchmark::State& state, const std::string& name, int levels) {
  Scene& s = scene(name);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  A::recentre(s.brevant(), levels == 1 ? s.firstChild(s.root()) : s.levelsDown(s.root(), levels));
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
  for (auto _ : state) {
    s.widget().draw(false);
    glFinish();
  }
}
void click(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  const node root = s.root(), child = s.firstChild(root);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  A::recentre(s.brevant(), child);
  for (auto _ : state) {
    state.PauseTiming();
    A::build(s.brevant(), root);
    s.widget().draw(false);
    state.ResumeTiming();
    A::recentre(s.brevant(), child);
  }
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
  if (A::central(s.brevant()) != child) state.SkipWithError("did not arrive");
}
void hover(benchmark::State& state, const std::string& name) {
  Scene& s = scene(name);
  const node root = s.root();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  A::recentre(s.brevant(), root);
  QtGlSceneZoomAndPanAnimator::setDurationScale(1);
  const node child = s.largestChild(root);
  QMouseEvent move(QEvent::MouseMove, QPointF(s.at(child)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&s.widget(), &move);
  if (!A::hovered(s.brevant(), child)) state.SkipWithError("the child is not under the pointer");
  for (auto _ : state) QCoreApplication::sendEvent(&s.widget(), &move);
}

#define REACH_FAMILY(Layout, layout)                                                      \
  void Frame_##Layout##_Rrt1m(benchmark::State& s) {                                      \
    frame(s, #layout "1M", 1);                                                            \
  }                                                                                       \
  void Frame_##Layout##_Baseline(benchmark::State& s) {                                   \
    frame(s, #layout "1k", 1);                                                            \
  }                                                                                       \
  void FrameDeep_##Layout##_Rrt1m(benchmark::State& s) {                                  \
    frame(s, #layout "1M", 5);                                                            \
  }                                                                                       \
  void FrameDeep_##Layout##_Baseline(benchmark::State& s) {                               \
    frame(s, #layout "1k", 5);                                                            \
  }                                                                                       \
  void Click_##Layout##_Rrt1m(benchmark::State& s) {                                      \
    click(s, #layout "1M");                                                               \
  }                                                                                       \
  void Click_##Layout##_Baseline(benchmark::State& s) {                                   \
    click(s, #layout "1k");                                                               \
  }                                                                                       \
  void Hover_##Layout##_Rrt1m(benchmark::State& s) {                                      \
    hover(s, #layout "1M");                                                               \
  }                                                                                       \
  void Hover_##Layout##_Baseline(benchmark::State& s) {                                   \
    hover(s, #layout "1k");                                                               \
  }                                                                                       \
  BENCHMARK(Frame_##Layout##_Rrt1m)->Unit(benchmark::kMillisecond)->UseRealTime();        \
  BENCHMARK(Frame_##Layout##_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();     \
  BENCHMARK(FrameDeep_##Layout##_Rrt1m)->Unit(benchmark::kMillisecond)->UseRealTime();    \
  BENCHMARK(FrameDeep_##Layout##_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime(); \
  BENCHMARK(Click_##Layout##_Rrt1m)->Unit(benchmark::kMillisecond)->UseRealTime();        \
  BENCHMARK(Click_##Layout##_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();     \
  BENCHMARK(Hover_##Layout##_Rrt1m)->Unit(benchmark::kMillisecond);                       \
  BENCHMARK(Hover_##Layout##_Baseline)->Unit(benchmark::kMillisecond);

REACH_FAMILY(Tidy, tidy)
REACH_FAMILY(Weighted, weighted)

}  // namespace
}  // namespace vornis

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vornis::scenes().clear();
  benchmark::Shutdown();
  return 0;
}
