// Crowded trees in the viewer with the navigator, each figure a ratio to the
// same work without what it adds, measured in the same run:
//   Open<Tree>_Grouped     showing the tree grouped ("K others", the
//                          default) from its import: display tree, layout,
//                          binding and the first frame; baseline: the same
//                          with every child shown (--group off);
//   Frame<Tree>_Grouped    one frame of the opening view (scene, veil,
//                          neighbourhood, depth bar, labels); baseline:
//                          the same view ungrouped;
//   DisplayTree<Tree>_Build the display tree alone; baseline: a plain copy of
//                          the tree (nodes, edges in bulk, the labels);
// for the 1,000,000-node random recursive tree (Rrt1m: nothing in it is
// crowded, so the grouped tree is the user's own) and the 200,000-child
// star (Star200k). With the children list open, on stars shown whole:
//   ListOpen_Star200k      the list showing a 200,000-child centre (its
//                          model and its first paint); baseline: the
//                          re-centring on that centre (rebuild, jump, frame);
//   HoverList_Star200k     a move onto a child of the 200,000-child centre
//                          with the list following; baseline: the same on a
//                          2,000-child star (compare HoverStar of bench_brevant);
//   ClimbList_Star200k     from a leaf up to the 200,000-child centre, the
//                          list following; baseline: the same on the 2,000-child star.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <vornis/BoundingBox.h>
#include <vornis/Camera.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/StringProperty.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTreeView>
#include <iostream>
#include <map>
#include <memory>

#include "ChildrenList.h"
#include "ChildrenListModel.h"
#include "MainWindow.h"
#include "PluginDirectory.h"
#include "Viewer.h"
#include "common/TreeGenerators.h"

using namespace vornis;

namespace {

const std::vector<unsigned int>& parents(const std::string& tree) {
  static std::map<std::string, std::vector<unsigned int>> made;
  auto& table = made[tree];
  if (table.empty()) {
    if (tree == "rrt1m") table = bench::randomRecursiveTree(1000000);
    if (tree == "star200k") table = bench::starTree(200000);
    if (tree == "star2k") table = bench::starTree(2000);
  }
  return table;
}

// The tree as an import gives it: a root graph with a label per node.
Viewer::Import import(const std::string& tree) {
  const std::vector<unsigned int>& table = parents(tree);
  Viewer::Import input;
  std::unique_ptr<Graph> graph = bench::buildGraph(table);
  auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  ValueStore<std::string> values;
  values.reserve(table.size(), static_cast<unsigned>(table.size()));
  for (unsigned v = 0; v < table.size(); ++v) values.set(v, "node " + std::to_string(v));
  labels->adoptNodeValues(std::move(values));
  input.result.graph = graph.release();
  input.result.format = TreeFormat::JSON_TABLE;
  return input;
}

// A viewer at 800 x 600 with the navigator on a tree, grouped or not, in
// its window (the children list docked beside the view) when asked.
struct Scene {
  Viewer viewer;
  std::unique_ptr<MainWindow> window;

  Scene(const std::string& tree, bool grouped, bool withWindow) {
    viewer.setGrouping(grouped ? Viewer::GROUP_AUTO : Viewer::GROUP_OFF, 800);
    std::string error;
    if (!viewer.show(import(tree), tree, error) || !viewer.activate("BrevantInteractor", error))
      std::cerr << "bench_crowd: " << error << '\n';
    if (withWindow) {
      window = std::make_unique<MainWindow>(viewer);
      viewer.widget()->setMinimumSize(800, 600);
      window->show();
    } else {
      viewer.widget()->resize(800, 600);
      viewer.widget()->show();
    }
    QApplication::processEvents();
    viewer.widget()->draw();
  }
  GlMainWidget& widget() { return *viewer.widget(); }
  void frame() {
    widget().draw(false);
    glFinish();
  }
  // Where a node of the shown graph is on the view's widget.
  QPoint at(node n) {
    auto* layout =
        dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
    QPoint point;
    widget().worldToWidget(layout->getNodeValue(n), point);
    return point;
  }
};

std::map<std::string, std::unique_ptr<Scene>>& scenes() {
  static std::map<std::string, std::unique_ptr<Scene>> all;
  return all;
}

Scene& scene(const std::string& tree, bool grouped, bool withWindow = false) {
  const std::string key = tree + (grouped ? "/grouped" : "/whole") + (withWindow ? "/window" : "");
  auto& s = scenes()[key];
  if (!s) s = std::make_unique<Scene>(tree, grouped, withWindow);
  return *s;
}

// --- Opening ------------------------------------------------------------------

void open(benchmark::State& state, const std::string& tree, bool grouped) {
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  Scene& s = scene(tree, grouped);
  for (auto _ : state) {
    state.PauseTiming();
    Viewer::Import input = import(tree);
    state.ResumeTiming();
    std::string error;
    s.viewer.show(std::move(input), tree, error);
    s.viewer.activate("BrevantInteractor", error);
    s.frame();
  }
  state.counters["shown"] = s.viewer.shownGraph()->numberOfNodes();
}
void OpenRrt1m_Grouped(benchmark::State& state) {
  open(state, "rrt1m", true);
}
void OpenRrt1m_Baseline(benchmark::State& state) {
  open(state, "rrt1m", false);
}
void OpenStar200k_Grouped(benchmark::State& state) {
  open(state, "star200k", true);
}
void OpenStar200k_Baseline(benchmark::State& state) {
  open(state, "star200k", false);
}
BENCHMARK(OpenRrt1m_Grouped)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OpenRrt1m_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OpenStar200k_Grouped)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(OpenStar200k_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// --- Frames of the opening view ---------------------------------------------------

void frames(benchmark::State& state, const std::string& tree, bool grouped) {
  Scene& s = scene(tree, grouped);
  s.frame();
  for (auto _ : state) s.frame();
}
void FrameRrt1m_Grouped(benchmark::State& state) {
  frames(state, "rrt1m", true);
}
void FrameRrt1m_Baseline(benchmark::State& state) {
  frames(state, "rrt1m", false);
}
void FrameStar200k_Grouped(benchmark::State& state) {
  frames(state, "star200k", true);
}
void FrameStar200k_Baseline(benchmark::State& state) {
  frames(state, "star200k", false);
}
BENCHMARK(FrameRrt1m_Grouped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameRrt1m_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameStar200k_Grouped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameStar200k_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The display tree alone ---------------------------------------------------------

void displayTree(benchmark::State& state, const std::string& tree, bool baseline) {
  Viewer::Import input = import(tree);
  std::unique_ptr<Graph> user(input.result.graph);
  DisplayTree::Options options;
  options.keep = Viewer::readableChildren(800);
  for (auto _ : state) {
    if (baseline) {
      // A copy of the tree: its nodes, its edges in bulk, its labels.
      std::unique_ptr<Graph> copy(newGraph());
      copy->addNodes(user->numberOfNodes());
      std::vector<std::pair<node, node>> ends;
      ends.reserve(user->numberOfEdges());
      forEach(user->getEdges(), [&](edge e) { ends.push_back(user->ends(e)); });
      copy->addEdges(ends);
      auto values = user->getProperty<StringProperty>(names::VIEW_LABEL)->nodeStore();
      copy->getProperty<StringProperty>(names::VIEW_LABEL)->adoptNodeValues(std::move(values));
      benchmark::DoNotOptimize(copy.get());
    } else {
      DisplayTree shown(user.get(), options);
      benchmark::DoNotOptimize(shown.shown());
      state.counters["groups"] = double(shown.groupCount());
    }
  }
}
void DisplayTreeStar200k_Build(benchmark::State& state) {
  displayTree(state, "star200k", false);
}
void DisplayTreeStar200k_Baseline(benchmark::State& state) {
  displayTree(state, "star200k", true);
}
void DisplayTreeRrt1m_Build(benchmark::State& state) {
  displayTree(state, "rrt1m", false);
}
void DisplayTreeRrt1m_Baseline(benchmark::State& state) {
  displayTree(state, "rrt1m", true);
}
BENCHMARK(DisplayTreeStar200k_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayTreeStar200k_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayTreeRrt1m_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayTreeRrt1m_Baseline)->Unit(benchmark::kMillisecond);

// --- The children list on a 200,000-child centre -------------------------------------

void ListOpen_Star200k(benchmark::State& state) {
  Scene& s = scene("star200k", false, true);
  ChildrenList& list = *s.window->childrenList();
  const node centre(0), leaf(1);
  for (auto _ : state) {
    state.PauseTiming();
    list.showCentre(leaf);
    QApplication::processEvents();
    state.ResumeTiming();
    list.showCentre(centre);
    list.view()->repaint();
  }
  state.counters["rows"] = list.model()->rowCount();
}
// The re-centring on that centre, its frame included.
void ListOpen_Baseline(benchmark::State& state) {
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  Scene& s = scene("star200k", false);
  NavigationState& navigation = s.widget().navigation();
  for (auto _ : state) {
    state.PauseTiming();
    navigation.requestCentre(node(1));
    state.ResumeTiming();
    navigation.requestCentre(node(0));
    glFinish();
  }
}
BENCHMARK(ListOpen_Star200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListOpen_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// A move onto the centre's first child, which the list follows (its row
// selected and scrolled to); the two moves alternate between two children.
void hoverWithList(benchmark::State& state, const std::string& tree) {
  Scene& s = scene(tree, false, true);
  s.widget().navigation().requestCentre(node(0));
  QApplication::processEvents();
  // Close enough to be told apart: the camera on a few children around the first.
  const node first(1), second(2);
  auto* layout =
      dynamic_cast<LayoutProperty*>(s.viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
  const Coord c = layout->getNodeValue(first);
  s.widget()
      .getScene()
      ->getLayer(names::MAIN_LAYER)
      ->getCamera()
      .fitBox(BoundingBox(c - Coord(2, 4, 0), c + Coord(6, 4, 0)));
  s.widget().draw();
  auto move = [&](node n) {
    const QPoint at = s.at(n);
    QMouseEvent event(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.widget(), &event);
  };
  move(first);
  if (s.widget().navigation().hovered() != first) {
    state.SkipWithError("the first child is not under the pointer");
    return;
  }
  bool toggle = false;
  for (auto _ : state) move((toggle = !toggle) ? second : first);
  state.counters["rows"] = s.window->childrenList()->model()->rowCount();
}
void HoverList_Star200k(benchmark::State& state) {
  hoverWithList(state, "star200k");
}
void HoverList_Baseline(benchmark::State& state) {
  hoverWithList(state, "star2k");
}

// From a leaf up to the centre, the list then showing all its children.
void climbWithList(benchmark::State& state, const std::string& tree) {
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  Scene& s = scene(tree, false, true);
  NavigationState& navigation = s.widget().navigation();
  for (auto _ : state) {
    state.PauseTiming();
    navigation.requestCentre(node(1));
    QApplication::processEvents();
    state.ResumeTiming();
    navigation.requestCentre(node(0));
    QApplication::processEvents();
    glFinish();
  }
  state.counters["rows"] = s.window->childrenList()->model()->rowCount();
}
void ClimbList_Star200k(benchmark::State& state) {
  climbWithList(state, "star200k");
}
void ClimbList_Baseline(benchmark::State& state) {
  climbWithList(state, "star2k");
}
BENCHMARK(HoverList_Star200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HoverList_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClimbList_Star200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClimbList_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  scenes().clear();
  return 0;
}
