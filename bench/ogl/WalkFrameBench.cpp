// Frames along a walk a person makes through a tree, at 1,000, 1,000,000
// and 10,000,000 nodes (random recursive trees generated here, labelled
// "node N", shown in a Coravel view of 800 x 600 as the viewer shows
// them): the whole tree, then down the path of the largest subtrees to
// depth 8, the camera fitted to each subtree with a margin as a re-centring
// leaves it, a mid zoom on the way, then back up to the root, with three
// frames of a flight (out and in again) between two stops. Each step is
// drawn 3 times; every frame (scene, edges, nodes and labels, glFinish) is
// timed. WalkFrames_<tree> reports the median frame as its time and
// counters "median" and "p95" (ms); the ratios at the end compare both to
// the 1,000-node tree (WalkFrames_Baseline), in the same run.
//
// With VORNIS_BENCH_FRAMES set to a folder, each step's last frame is saved
// there as walk-TREE-STEP.png, to compare two builds' pictures.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vornis/BoundingBox.h>
#include <vornis/Camera.h>
#include <vornis/CoravelView.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/TreeGenerators.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr int DRAWS_PER_STEP = 3;
constexpr unsigned WALK_DEPTH = 8;

struct Walk {
  std::unique_ptr<Graph> graph;
  CoravelView view;
  GlMainWidget* widget = nullptr;
  std::vector<BoundingBox> steps;  // the camera's boxes; empty: the whole tree

  explicit Walk(unsigned count) {
    std::vector<unsigned> parents = bench::randomRecursiveTree(count, false);
    graph = bench::buildGraph(parents);
    auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
    for (unsigned i = 0; i < count; ++i) labels->setNodeValue(node(i), "node " + std::to_string(i));
    widget = view.getGlMainWidget();
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(WIDTH, HEIGHT);
    view.setGraph(graph.get());
    widget->show();
    QApplication::processEvents();
    view.fitToScene();
    planSteps(parents);
  }

  // The subtree boxes along the path of the largest subtrees (children
  // come after their parents in a random recursive tree: one backward pass
  // gives each subtree's size and box).
  void planSteps(const std::vector<unsigned>& parents) {
    const unsigned count = unsigned(parents.size());
    LayoutProperty* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    std::vector<unsigned> size(count, 1);
    std::vector<BoundingBox> box(count);
    for (unsigned i = 0; i < count; ++i) {
      const Coord c = layout->getNodeValue(node(i));
      box[i] = BoundingBox(c - Coord(0.5f, 0.5f, 0.f), c + Coord(0.5f, 0.5f, 0.f));
    }
    for (unsigned i = count; i-- > 1;) {
      size[parents[i]] += size[i];
      box[parents[i]].expand(box[i]);
    }
    std::vector<unsigned> best(count, node::INVALID_ID);
    for (unsigned i = 1; i < count; ++i)
      if (best[parents[i]] == node::INVALID_ID || size[i] > size[best[parents[i]]])
        best[parents[i]] = i;
    std::vector<BoundingBox> down;
    for (unsigned at = 0, depth = 0; at != node::INVALID_ID && depth <= WALK_DEPTH;
         at = best[at], ++depth) {
      BoundingBox b = box[at];
      const float margin = 0.05f * std::max(b.width(), b.height());
      b.expand(b[0] - Coord(margin, margin, 0.f));
      b.expand(b[1] + Coord(margin, margin, 0.f));
      down.push_back(b);
      if (depth == 1) {
        // A mid zoom on the way: a tenth of the subtree's width around its centre.
        const Coord c = b.center();
        const float w = b.width() / 20.f, h = w * HEIGHT / WIDTH;
        down.push_back(BoundingBox(c - Coord(w, h, 0.f), c + Coord(w, h, 0.f)));
      }
    }
    std::vector<BoundingBox> stops{box[0]};
    stops.insert(stops.end(), down.begin(), down.end());
    stops.insert(stops.end(), down.rbegin() + 1, down.rend());
    stops.push_back(box[0]);
    // Between two stops, the frames of a flight: out to about both boxes
    // half way, as the zoom-and-pan animator's path goes.
    for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
      steps.push_back(stops[k]);
      BoundingBox both = stops[k];
      both.expand(stops[k + 1]);
      for (float t : {0.25f, 0.5f, 0.75f}) {
        const Coord c = stops[k].center() * (1.f - t) + stops[k + 1].center() * t;
        const float w0 = std::max(stops[k].width(), stops[k].height() * WIDTH / HEIGHT);
        const float w1 = std::max(stops[k + 1].width(), stops[k + 1].height() * WIDTH / HEIGHT);
        float w = std::exp(std::log(w0) * (1.f - t) + std::log(w1) * t);
        const float out = std::max(both.width(), both.height() * WIDTH / HEIGHT);
        w += (out - w) * std::sin(3.14159265f * t) * 0.8f;
        const float h = w * HEIGHT / WIDTH;
        steps.push_back(BoundingBox(c - Coord(w / 2, h / 2, 0.f), c + Coord(w / 2, h / 2, 0.f)));
      }
    }
    steps.push_back(stops.back());
  }

  Camera& camera() { return widget->getScene()->getLayer(names::MAIN_LAYER)->getCamera(); }

  void goTo(const BoundingBox& box) {
    if (box.isValid())
      camera().fitBox(box);
    else
      view.fitToScene();
  }
};

std::map<unsigned, std::unique_ptr<Walk>>& walks() {
  static std::map<unsigned, std::unique_ptr<Walk>> all;
  return all;
}

Walk& walkOf(unsigned count) {
  auto found = walks().find(count);
  if (found != walks().end()) return *found->second;
  walks().clear();  // one big tree at a time
  return *(walks()[count] = std::make_unique<Walk>(count));
}

void saveFrame(Walk& w, unsigned count, std::size_t step) {
  const char* folder = std::getenv("VORNIS_BENCH_FRAMES");
  if (!folder || !*folder) return;
  w.widget->grabFrame().save(QString::fromStdString(std::string(folder) + "/walk-" +
                                                    std::to_string(count) + "-" +
                                                    std::to_string(step) + ".png"));
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
}

void walkFrames(benchmark::State& state, unsigned count) {
  Walk& w = walkOf(count);
  std::vector<double> frames;
  for (auto _ : state) {
    std::vector<double> walk;
    for (std::size_t step = 0; step < w.steps.size(); ++step) {
      w.goTo(w.steps[step]);
      for (int k = 0; k < DRAWS_PER_STEP; ++k) {
        QElapsedTimer timer;
        timer.start();
        w.widget->draw();
        glFinish();
        walk.push_back(timer.nsecsElapsed() / 1e6);
      }
      if (state.iterations() == 0) saveFrame(w, count, step);
    }
    state.SetIterationTime(quantile(walk, 0.5) / 1e3);
    frames.insert(frames.end(), walk.begin(), walk.end());
  }
  state.counters["median"] = quantile(frames, 0.5);
  state.counters["p95"] = quantile(frames, 0.95);
  state.counters["frames"] = double(frames.size());
}

// The medians and 95th percentiles of each run, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      auto median = run.counters.find("median"), p95 = run.counters.find("p95");
      if (median != run.counters.end() && p95 != run.counters.end())
        figures[run.run_name.function_name] = {median->second.value, p95->second.value};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios(const std::string& label, const std::string& ours) const {
    auto a = figures.find(ours), b = figures.find("WalkFrames_Baseline");
    if (a == figures.end() || b == figures.end()) {
      std::printf("%-34s n/a (a run failed or was filtered out)\n", label.c_str());
      return;
    }
    for (int k = 0; k < 2; ++k) {
      const double ratio = a->second[k] / b->second[k];
      std::printf("%-34s %-6s %6.2f  (%.2f against %.2f ms; target <= 3: %s)\n", label.c_str(),
                  k == 0 ? "median" : "p95", ratio, a->second[k], b->second[k],
                  ratio <= 3.0 ? "met" : "NOT met");
    }
  }
  std::map<std::string, std::array<double, 2>> figures;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static int qtArgc = 1;
  static char qtName[] = "bench_walk_frames";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  const std::pair<const char*, unsigned> trees[] = {
      {"WalkFrames_Baseline", 1000u}, {"WalkFrames_1m", 1000000u}, {"WalkFrames_10m", 10000000u}};
  for (const auto& [name, count] : trees)
    benchmark::RegisterBenchmark(name, walkFrames, count)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(count >= 10000000u ? 3 : 5);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nFrames along the walk against the 1,000-node tree (same run):\n");
  reporter.printRatios("1,000,000 nodes / 1,000", "WalkFrames_1m");
  reporter.printRatios("10,000,000 nodes / 1,000", "WalkFrames_10m");
  walks().clear();
  benchmark::Shutdown();
  return 0;
}
