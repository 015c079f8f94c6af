// The hierarchy view on generated trees: the tidy-tree layout against
// d3-hierarchy's tree() on the same parent tables in the same run, the
// first frame (layout, composite build and draw), and redraw() over the
// kept scene image on a big and on a 100-node tree.
//
// The baseline runs `node d3tree.mjs FILE MODULES`; node comes from
// $VORNIS_NODE or PATH, d3-hierarchy from $VORNIS_D3_MODULES or the build
// tree's node/node_modules (scripts/bench installs it there).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/TidyTreeLayout.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "TreeGenerators.h"

using namespace vornis;

namespace {

// Measures the layout, a view's first frame and repeated redraws, and sets the layout against an
// external Node.js process. main registers the trees before running anything, because the
// benchmarks look them up by name. addTree keeps the parent table in memory for the in-process
// benchmarks and writes it to disk for the external one. The reporter gathers seconds per
// iteration as runs finish, and main prints the ratios from them at the end.
const std::string DATA = VORNIS_BENCH_DATA;

struct Tree {
  std::string name;
  std::vector<unsigned int> parents;
  std::string file;
};

std::map<std::string, Tree>& trees() {
  static std::map<std::string, Tree> all;
  return all;
}

void addTree(const std::string& name, std::vector<unsigned int> parents) {
  // The file is the bare array in the machine's byte order, with no header or count. If it cannot
  // be opened the tree is still registered, so the benchmarks that work from memory can run.
  Tree t{name, std::move(parents), DATA + "/parents-" + name + ".u32"};
  FILE* f = std::fopen(t.file.c_str(), "wb");
  if (f) {
    std::fwrite(t.parents.data(), sizeof(unsigned int), t.parents.size(), f);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "cannot write %s\n", t.file.c_str());
  }
  trees()[name] = std::move(t);
}

void tidyLayout(benchmark::State& state, const std::string& name) {
  // operator[] would silently add an empty tree for an unknown name, so the registered names must
  // match those given to addTree.
  const Tree& tree = trees()[name];
  for (auto _ : state) {
    TidyTreeLayout layout;
    layout.setParents(tree.parents);
    layout.compute();
    benchmark::DoNotOptimize(layout.right());
  }
  state.counters["nodes"] = static_cast<double>(tree.parents.size());
}

// Runs the Node.js baseline once per iteration and reports the time it
// measured itself (tree() alone).
void d3Tree(benchmark::State& state, const std::string& name) {
  const char* node = std::getenv("VORNIS_NODE");
  const char* modules = std::getenv("VORNIS_D3_MODULES");
  // The two directory macros must be string literals, since they are joined to their neighbours at
  // compile time. The quotes keep a path with spaces one shell argument.
  const std::string command = std::string(node ? node : "node") +
                              " --max-old-space-size=8192 --stack-size=65500 '" +
                              VORNIS_BENCH_SOURCE "/d3tree.mjs' '" + trees()[name].file + "' '" +
                              (modules ? modules : VORNIS_BINARY_DIR "/node/node_modules") + "'";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char line[512] = {0};
    // Reads a single line of at most 511 characters, so the timing field has to appear within it.
    const bool got = pipe && std::fgets(line, sizeof line, pipe);
    // pclose waits for the process and yields its exit status; a pipe that never opened counts as
    // a failure through -1.
    const int status = pipe ? pclose(pipe) : -1;
    const char* ms = got ? std::strstr(line, "\"tree_ms\":") : nullptr;
    if (status != 0 || !ms) {
      state.SkipWithError(("baseline failed: " + command).c_str());
      return;
    }
    // Ten is the length of the key with its quotes and colon, so atof starts at the number. A
    // value of 1234.5 ms is recorded as 1.2345 seconds, the unit the library expects.
    state.SetIterationTime(std::atof(ms + 10) / 1000.0);
  }
}

// A fresh graph per iteration (built outside the timing), then a new view:
// default properties, layout, composite, and one frame rendered off screen.
void firstFrame(benchmark::State& state, const std::string& name) {
  const Tree& tree = trees()[name];
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Graph> graph = bench::buildGraph(tree.parents);
    state.ResumeTiming();
    {
      // The inner scope destroys the view before the graph it points to. Timing is paused as the
      // last statement inside, so the view's destructor is not measured.
      CoravelView view;
      view.getGlMainWidget()->resize(800, 600);
      view.setGraph(graph.get());
      const QImage frame = view.getGlMainWidget()->grabFrame();
      benchmark::DoNotOptimize(frame.constBits());
      state.PauseTiming();
    }
    // Freed by hand while the clock is stopped; left to the end of the loop body, the graph's
    // destruction would be timed.
    graph.reset();
    state.ResumeTiming();
  }
}

// redraw() of a shown view: the kept scene image and the interactor pass.
void redraw(benchmark::State& state, const std::string& name) {
  // Declared before the view, so it is destroyed after it.
  std::unique_ptr<Graph> graph = bench::buildGraph(trees()[name].parents);
  CoravelView view;
  GlMainWidget* widget = view.getGlMainWidget();
  widget->resize(800, 600);
  view.setGraph(graph.get());
  widget->show();
  QElapsedTimer wait;
  wait.start();
  // The window handle can be null until the native window exists, hence the check before
  // isExposed(). After five seconds the benchmark goes on even if the window was never exposed.
  while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && wait.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  view.fitToScene();
  // Renders the scene once outside the timing; the render count taken next is the reference for
  // the check after the loop.
  widget->draw();
  const unsigned long renders = widget->sceneRenderCount();
  for (auto _ : state) {
    widget->redraw();
    // Waits for the queued GL commands to complete, otherwise little more than their submission
    // would be timed.
    glFinish();
  }
  // A changed count means full scene renders got into the timing. The error also keeps the run out
  // of the reporter's table, so its ratios print as n/a.
  if (widget->sceneRenderCount() != renders) state.SkipWithError("redraw rendered the scene");
}

// Remembers the time of successful runs while still printing the usual console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  // Run names carry suffixes ("/min_time:1.000"): found by prefix.
  std::map<std::string, double>::const_iterator find(const std::string& name) const {
    // Keys beginning with name sort at or directly after it, so checking the first candidate is
    // enough. No benchmark name may be a prefix of another: "redraw/rrt_1" would match
    // "redraw/rrt_100".
    auto it = seconds.lower_bound(name);
    if (it != seconds.end() && it->first.compare(0, name.size(), name) == 0) return it;
    return seconds.end();
  }
  void printRatio(const std::string& label, const std::string& ours, const std::string& base,
                  double target) const {
    auto a = find(ours), b = find(base);
    if (a == seconds.end() || b == seconds.end()) {
      std::printf("%-56s  n/a (a run failed or was filtered out)\n", label.c_str());
      return;
    }
    const double ratio = a->second / b->second;
    // A target of 0 prints the ratio without a verdict. With a target, 0.5 s against 4 s prints
    // 0.1250, which meets 0.2.
    if (target > 0)
      std::printf("%-56s %8.4f  (target <= %g: %s)\n", label.c_str(), ratio, target,
                  ratio <= target ? "met" : "NOT met");
    else
      std::printf("%-56s %8.4f\n", label.c_str(), ratio);
  }
  void printTime(const std::string& label, const std::string& run) const {
    auto a = find(run);
    if (a != seconds.end()) std::printf("%-56s %8.1f ms\n", label.c_str(), a->second * 1000);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Qt keeps referring to argc and argv for the application's lifetime, so these are static and
  // separate from the benchmark's own arguments.
  static int qtArgc = 1;
  static char qtName[] = "bench_gui";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);
  // Has to precede addTree, which opens files in this directory but does not create it.
  if (std::system(("mkdir -p '" + DATA + "'").c_str()) != 0)
    std::fprintf(stderr, "cannot create %s\n", DATA.c_str());
  addTree("rrt_1m", bench::randomRecursiveTree(1000000));
  addTree("star_200k", bench::starTree(200000));
  addTree("rrt_100", bench::randomRecursiveTree(100));

  for (const char* name : {"rrt_1m", "star_200k"}) {
    const std::string n = name;
    // The manual time makes the library use the figure the process reported, leaving out Node's
    // start-up and file reading.
    benchmark::RegisterBenchmark(("d3_tree/" + n).c_str(), d3Tree, n)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("tidy_layout/" + n).c_str(), tidyLayout, n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    benchmark::RegisterBenchmark(("first_frame/" + n).c_str(), firstFrame, n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  for (const char* name : {"rrt_1m", "star_200k", "rrt_100"}) {
    const std::string n = name;
    benchmark::RegisterBenchmark(("redraw/" + n).c_str(), redraw, n)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (same run):\n");
  reporter.printRatio("tidy layout / d3 tree(), random recursive tree 1M", "tidy_layout/rrt_1m",
                      "d3_tree/rrt_1m", 0.2);
  reporter.printRatio("tidy layout / d3 tree(), star 200k", "tidy_layout/star_200k",
                      "d3_tree/star_200k", 0.05);
  reporter.printRatio("redraw 1M / redraw 100", "redraw/rrt_1m", "redraw/rrt_100", 2.0);
  reporter.printRatio("redraw star 200k / redraw 100", "redraw/star_200k", "redraw/rrt_100", 2.0);
  reporter.printRatio("first frame 1M / d3 tree() 1M", "first_frame/rrt_1m", "d3_tree/rrt_1m", 0);
  reporter.printTime("first frame, random recursive tree 1M", "first_frame/rrt_1m");
  reporter.printTime("first frame, star 200k", "first_frame/star_200k");
  benchmark::Shutdown();
  return 0;
}
