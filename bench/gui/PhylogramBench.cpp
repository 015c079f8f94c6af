// A phylogram against the tidy layout of the same tree, in one run: the
// first frame (layout, composite, one frame off screen) and a frame drawn
// again (draw(): the scene, its elbow edges included) at the fit of the
// whole tree and zoomed 50 times on its middle, at 100,000 and 1,000,000
// nodes with random branch lengths.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Names.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "TreeGenerators.h"

using namespace vornis;

namespace {

// Shared by main, which fills one parent table per size before the benchmarks run, and by
// phylogeny, which looks its size up. The lookup uses operator[], so a size main did not fill
// yields an empty table rather than an error.
std::map<unsigned, std::vector<unsigned int>>& trees() {
  static std::map<unsigned, std::vector<unsigned int>> all;
  return all;
}

// Builds a fresh graph on each call, which the caller owns. The generator is seeded with the node
// count, so the tidy and the phylogram runs of one size get the same tree with the same lengths,
// and their ratio compares layouts rather than inputs.
std::unique_ptr<Graph> phylogeny(unsigned nodes) {
  std::unique_ptr<Graph> graph = bench::buildGraph(trees()[nodes]);
  auto* lengths = graph->getProperty<DoubleProperty>("branchLength");
  std::mt19937 random(nodes);
  std::uniform_real_distribution<double> length(0.001, 0.2);
  forEach(graph->getNodes(), [&](node n) { lengths->setNodeValue(n, length(random)); });
  return graph;
}

LayoutChoice choiceOf(bool phylogram) {
  LayoutChoice choice;
  choice.kind = phylogram ? LayoutChoice::Kind::PHYLOGRAM : LayoutChoice::Kind::TIDY;
  return choice;
}

void firstFrame(benchmark::State& state, unsigned nodes, bool phylogram) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Graph> graph = phylogeny(nodes);
    state.ResumeTiming();
    {
      CoravelView view;
      view.getGlMainWidget()->resize(800, 600);
      view.setLayoutChoice(choiceOf(phylogram));
      view.setGraph(graph.get());
      const QImage frame = view.getGlMainWidget()->grabFrame();
      benchmark::DoNotOptimize(frame.constBits());
      // Paused before the closing brace, so that the view's destructor runs off the clock.
      state.PauseTiming();
    }
    // Freed only once the view, which was given the raw pointer, is gone.
    graph.reset();
    state.ResumeTiming();
  }
}

// A frame drawn again at the fit of the whole tree (zoom 1), or zoomed in
// on its middle as a walk down the tree sees it.
void frameAt(benchmark::State& state, unsigned nodes, bool phylogram, double zoom) {
  // Declared before the view, so it is destroyed after it.
  std::unique_ptr<Graph> graph = phylogeny(nodes);
  CoravelView view;
  GlMainWidget* widget = view.getGlMainWidget();
  widget->resize(800, 600);
  view.setLayoutChoice(choiceOf(phylogram));
  view.setGraph(graph.get());
  widget->show();
  QElapsedTimer wait;
  wait.start();
  // windowHandle() is null until the native window exists, hence the test before isExposed().
  // After five seconds the run goes on even if the window was not exposed.
  while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && wait.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  view.fitToScene();
  if (zoom != 1.0) {
    GlLayer* layer = widget->getScene()->getLayer(names::MAIN_LAYER);
    Camera& camera = layer->getCamera();
    const BoundingBox box = widget->getScene()->getGlGraphComposite()->getBoundingBox();
    camera.setCenter(box.center());
    // Multiplies the factor that fitToScene has just set, so the fit has to come first: 50 means
    // 50 times the fit, whatever the size of the tree.
    camera.setZoomFactor(camera.getZoomFactor() * zoom);
  }
  for (auto _ : state) {
    widget->draw();
    // Waits for the GL commands to complete; without it an iteration could time little more than
    // their submission.
    glFinish();
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Stores seconds per iteration, whatever unit is displayed. A later run of the same name
  // replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  // Finds a run by prefix, since the library appends suffixes: "first_frame/tidy/100000" matches
  // "first_frame/tidy/100000/iterations:2". With both sizes recorded the smaller is found first,
  // because '/' sorts before the extra '0' of 1000000. Returns 0 when nothing matches.
  double of(const std::string& name) const {
    auto it = seconds.lower_bound(name);
    return it != seconds.end() && it->first.compare(0, name.size(), name) == 0 ? it->second : 0;
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // QApplication keeps references to these, so they must outlive it; the benchmark flags are not
  // passed on to Qt.
  static int qtArgc = 1;
  static char qtName[] = "bench_phylogram";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  const unsigned sizes[] = {100000, 1000000};
  for (unsigned n : sizes) {
    trees()[n] = bench::randomRecursiveTree(n);
    for (bool phylogram : {false, true}) {
      const std::string name =
          std::string(phylogram ? "phylogram" : "tidy") + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("first_frame/" + name).c_str(), firstFrame, n, phylogram)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(2);
      benchmark::RegisterBenchmark(("whole_tree_frame/" + name).c_str(), frameAt, n, phylogram, 1.0)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1);
      benchmark::RegisterBenchmark(("zoomed_frame/" + name).c_str(), frameAt, n, phylogram, 50.0)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nphylogram / tidy, same tree, same run:\n");
  for (unsigned n : sizes)
    for (const char* what : {"first_frame", "whole_tree_frame", "zoomed_frame"}) {
      const std::string base = std::string(what) + "/";
      const double tidy = reporter.of(base + "tidy/" + std::to_string(n));
      const double phylo = reporter.of(base + "phylogram/" + std::to_string(n));
      // A run that failed or was filtered out reads as 0, so its line is skipped and nothing is
      // divided by zero. A printed 1.500 means the phylogram took half as long again.
      if (tidy > 0 && phylo > 0)
        std::printf("%-40s %8.3f\n", (base + std::to_string(n)).c_str(), phylo / tidy);
    }
  return 0;
}
