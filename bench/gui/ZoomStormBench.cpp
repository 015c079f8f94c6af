// A storm of 400 wheel notches through the pan-and-zoom navigator, on the
// 1,000,000-node random recursive tree and on a 1,000-node one: the events
// are queued as the window system delivers a fast wheel, the event loop
// then runs until the scene has been rendered. The camera moves by every
// notch, the scene is rendered once per batch, so the storm costs about one
// frame of the tree. Baselines in the same run: the same storm on the small
// tree, and one scene frame of the big tree.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/CoravelView.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "TreeGenerators.h"

using namespace vornis;

namespace {

constexpr int NOTCHES = 400;

class PanAndZoom : public GLInteractorComposite {
 public:
  PanAndZoom() : GLInteractorComposite(QIcon(), "Pan and zoom") {}
  bool isCompatible(const std::string&) const override { return true; }
  void construct() override { push_back(new MousePanNZoomNavigator); }
  VORNIS_PLUGIN_INFORMATION("PanAndZoom", "", "", "", "", "1.0")
};

// A shown view of a generated tree with the navigator active.
struct Scene {
  explicit Scene(unsigned int nodes) : graph(bench::buildGraph(bench::randomRecursiveTree(nodes))) {
    widget = view.getGlMainWidget();
    widget->resize(800, 600);
    view.setGraph(graph.get());
    widget->show();
    QElapsedTimer wait;
    wait.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           wait.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    view.fitToScene();
    interactor.construct();
    view.setInteractor(&interactor);
    QApplication::processEvents();
  }
  ~Scene() { view.setInteractor(nullptr); }

  std::unique_ptr<Graph> graph;
  CoravelView view;
  GlMainWidget* widget = nullptr;
  PanAndZoom interactor;
};

// Built on first use, one per size; emptied before the application goes.
std::map<unsigned int, std::unique_ptr<Scene>>& scenes() {
  static std::map<unsigned int, std::unique_ptr<Scene>> all;
  return all;
}

Scene& scene(unsigned int nodes) {
  std::unique_ptr<Scene>& s = scenes()[nodes];
  if (!s) s = std::make_unique<Scene>(nodes);
  return *s;
}

// Half the notches in, half out, so that every iteration starts from the fit.
void storm(benchmark::State& state, unsigned int nodes) {
  Scene& s = scene(nodes);
  const QPoint at(400, 300);
  unsigned long renders = 0, storms = 0;
  for (auto _ : state) {
    const unsigned long before = s.widget->sceneRenderCount();
    for (int i = 0; i < NOTCHES; ++i)
      QCoreApplication::postEvent(
          s.widget, new QWheelEvent(QPointF(at), s.widget->mapToGlobal(at), QPoint(),
                                    QPoint(0, i < NOTCHES / 2 ? 120 : -120), Qt::NoButton,
                                    Qt::NoModifier, Qt::NoScrollPhase, false));
    for (int turn = 0; turn < 100 && s.widget->sceneRenderCount() == before; ++turn)
      QApplication::processEvents();
    s.widget->makeCurrent();
    glFinish();
    renders += s.widget->sceneRenderCount() - before;
    ++storms;
  }
  state.counters["renders_per_storm"] = storms ? double(renders) / storms : 0;
}

// One scene frame, the unit a storm should cost.
void frame(benchmark::State& state, unsigned int nodes) {
  Scene& s = scene(nodes);
  for (auto _ : state) {
    s.widget->draw();
    glFinish();
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio(const char* label, const std::string& ours, const std::string& base) const {
    auto a = find(ours), b = find(base);
    if (a == seconds.end() || b == seconds.end())
      std::printf("%-52s  n/a (a run failed or was filtered out)\n", label);
    else
      std::printf("%-52s %8.3f\n", label, a->second / b->second);
  }

 private:
  // Run names carry suffixes ("/min_time:1.000"): found by prefix.
  std::map<std::string, double>::const_iterator find(const std::string& name) const {
    auto it = seconds.lower_bound(name);
    if (it != seconds.end() && it->first.compare(0, name.size(), name) == 0) return it;
    return seconds.end();
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static int qtArgc = 1;
  static char qtName[] = "bench_zoom_storm";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  // Family_Variant against Family_Baseline (scripts/bench): the baselines are the small tree.
  for (const auto& tree :
       {std::make_pair("Nodes1M", 1000000u), std::make_pair("Baseline", 1000u)}) {
    const std::string variant = tree.first;
    benchmark::RegisterBenchmark(("WheelStorm_" + variant).c_str(), storm, tree.second)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    benchmark::RegisterBenchmark(("SceneFrame_" + variant).c_str(), frame, tree.second)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (same run):\n");
  reporter.printRatio("400-notch storm: 1,000,000 nodes / 1,000 nodes", "WheelStorm_Nodes1M",
                      "WheelStorm_Baseline");
  reporter.printRatio("400-notch storm / one scene frame, 1,000,000 nodes", "WheelStorm_Nodes1M",
                      "SceneFrame_Nodes1M");
  reporter.printRatio("400-notch storm / one scene frame, 1,000 nodes", "WheelStorm_Baseline",
                      "SceneFrame_Baseline");
  std::fflush(stdout);
  scenes().clear();
  benchmark::Shutdown();
  return 0;
}
