// Opening a tree in the viewer against the floor of the same work, in the
// same run, on random recursive trees of 1,000,000 and 10,000,000 nodes
// generated here and written as the CSV a person would open (id, parent,
// name; removed at the end):
// - FirstPicture_Viewer: what `vornis --headless` does from the file to
//   its first picture: the import, the view's set-up (layout, the tree's
//   shape, the renderer's arrays), the navigator's activation and the first
//   frame; the viewer's own phases are its counters (ms). Against
//   FirstPicture_Baseline, what no viewer can do without: one read of the
//   file, one pass that takes each row's id, parent and name (the name as
//   a slice of the text), the bare tidy layout of that parent table, and
//   one frame of an empty view of the same size. All on one thread but the
//   renderer's parts.
// - Layout_View: the view's layout step (CoravelSetup::layOut: the tidy
//   layout, the positions by id, the tree's shape and subtree boxes)
//   against Layout_Baseline, the bare tidy layout of the same graph.
// - State_Viewer: a script's `state` on the shown tree, the first after
//   the load and then each next one, against the same on a 1,000-node tree
//   (State_Baseline).
//
// Run under a display (scripts/bench starts Xvfb); the navigator comes from
// the build tree's plugin folder.
#include <benchmark/benchmark.h>

#include <vornis/CoravelSetup.h>
#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/internal/TreeImporter.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "PluginDirectory.h"
#include "Viewer.h"
#include "ViewerState.h"

using namespace vornis;

namespace {

const std::string DATA = VORNIS_BENCH_DATA;
constexpr int WIDTH = 800, HEIGHT = 600;

double msSince(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

// The tree file of `count` nodes, written at the first use: the parent of
// node i is uniform below i (fixed seed), as bench/memory's trees.
const std::string& csvTree(unsigned count) {
  static std::map<unsigned, std::string> files;
  std::string& path = files[count];
  if (!path.empty()) return path;
  path = DATA + "/load-rrt-" + std::to_string(count) + ".csv";
  std::ofstream out(path);
  std::mt19937_64 random(42);
  std::string chunk = "id,parent,name\n0,,root\n";
  for (unsigned i = 1; i < count; ++i) {
    const std::string id = std::to_string(i);
    chunk += id + ',' + std::to_string(random() % i) + ",node " + id + '\n';
    if (chunk.size() > (1u << 22)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  return path;
}

void removeFiles() {
  for (unsigned count : {1000u, 1000000u, 10000000u})
    std::remove((DATA + "/load-rrt-" + std::to_string(count) + ".csv").c_str());
}

// A viewer whose widget is a real, never mapped X window of the benchmark's
// size, as headless runs have it.
std::unique_ptr<Viewer> newViewer() {
  auto viewer = std::make_unique<Viewer>();
  GlMainWidget* widget = viewer->widget();
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(WIDTH, HEIGHT);
  widget->show();
  QCoreApplication::processEvents();
  return viewer;
}

void firstPictureOfViewer(benchmark::State& state, unsigned count) {
  const std::string& path = csvTree(count);
  double load = 0, bind = 0, layout = 0, activate = 0, frame = 0;
  for (auto _ : state) {
    std::unique_ptr<Viewer> viewer = newViewer();
    QElapsedTimer timer;
    timer.start();
    std::string error;
    if (!viewer->show(Viewer::read(path), path, error) ||
        !viewer->activate("BrevantInteractor", error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    QElapsedTimer frameTimer;
    frameTimer.start();
    const QImage first = viewer->widget()->grabFrame();
    frame += msSince(frameTimer);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (first.isNull()) state.SkipWithError("no picture");
    load += viewer->loadMs();
    bind += viewer->bindMs();
    layout += viewer->layoutMs();
    activate += viewer->activateMs();
  }
  const double n = std::max<double>(1, state.iterations());
  state.counters["load"] = load / n;
  state.counters["bind"] = bind / n;
  state.counters["layout"] = layout / n;
  state.counters["activate"] = activate / n;
  state.counters["firstFrame"] = frame / n;
}

// Each row's id and parent as numbers and its name as a slice of the text.
struct Table {
  std::vector<uint32_t> parents;
  std::vector<std::string_view> names;
};

Table parseRows(const std::string& text) {
  Table table;
  const char* at = text.data() + text.find('\n') + 1;  // past the header
  const char* end = text.data() + text.size();
  while (at < end) {
    uint32_t id = 0, parent = node::INVALID_ID;
    at = std::from_chars(at, end, id).ptr + 1;
    if (*at != ',') at = std::from_chars(at, end, parent).ptr;
    const char* name = at + 1;
    const char* line = static_cast<const char*>(std::memchr(name, '\n', end - name));
    if (!line) line = end;
    if (id >= table.parents.size()) {
      table.parents.resize(std::size_t(id) + 1, node::INVALID_ID);
      table.names.resize(std::size_t(id) + 1);
    }
    table.parents[id] = parent;
    table.names[id] = std::string_view(name, std::size_t(line - name));
    at = line + 1;
  }
  return table;
}

void firstPictureOfFloor(benchmark::State& state, unsigned count) {
  const std::string& path = csvTree(count);
  CoravelView empty;
  GlMainWidget* widget = empty.getGlMainWidget();
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(WIDTH, HEIGHT);
  widget->show();
  QCoreApplication::processEvents();
  double read = 0, parse = 0, layout = 0, frame = 0;
  for (auto _ : state) {
    QElapsedTimer timer, part;
    timer.start();
    part.start();
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      text.resize(static_cast<std::size_t>(std::ftell(f)));
      std::fseek(f, 0, SEEK_SET);
      if (std::fread(text.data(), 1, text.size(), f) != text.size()) text.clear();
      std::fclose(f);
    }
    read += msSince(part);
    part.restart();
    Table table = parseRows(text);
    parse += msSince(part);
    part.restart();
    TidyTreeLayout tidy;
    tidy.setParents(table.parents);
    tidy.compute();
    layout += msSince(part);
    part.restart();
    const QImage picture = widget->grabFrame();
    frame += msSince(part);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    benchmark::DoNotOptimize(tidy.right());
    if (table.parents.size() != count || picture.isNull())
      state.SkipWithError("the floor did not read the tree");
  }
  const double n = std::max<double>(1, state.iterations());
  state.counters["read"] = read / n;
  state.counters["parse"] = parse / n;
  state.counters["layout"] = layout / n;
  state.counters["frame"] = frame / n;
}

// The graph of a tree file, imported at the first use of its size; only
// the last size asked for is kept.
Graph* importedTree(unsigned count) {
  static unsigned kept = 0;
  static std::unique_ptr<Graph> graph;
  if (kept != count) {
    graph.reset();
    graph.reset(importTree(csvTree(count)).graph);
    kept = count;
  }
  return graph.get();
}

void layoutOfView(benchmark::State& state, unsigned count) {
  Graph* graph = importedTree(count);
  for (auto _ : state) {
    CoravelSetup setup(graph, WIDTH, HEIGHT);
    if (!setup.layOut()) state.SkipWithError("stopped");
  }
}

void bareLayout(benchmark::State& state, unsigned count) {
  Graph* graph = importedTree(count);
  for (auto _ : state) {
    TidyTreeLayout tidy;
    tidy.setGraph(graph);
    tidy.compute();
    benchmark::DoNotOptimize(tidy.right());
  }
}

// `state` after a load: the first one (counter "first", ms), then the next ones (timed).
void stateOf(benchmark::State& state, unsigned count) {
  std::unique_ptr<Viewer> viewer = newViewer();
  std::string error;
  const std::string& path = csvTree(count);
  if (!viewer->show(Viewer::read(path), path, error) ||
      !viewer->activate("BrevantInteractor", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  QElapsedTimer timer;
  timer.start();
  std::string line = ViewerState::toJson(*viewer);
  state.counters["first"] = msSince(timer);
  for (auto _ : state) {
    line = ViewerState::toJson(*viewer);
    benchmark::DoNotOptimize(line.data());
  }
}

// Each size's contender next to its baseline, so both meet the same machine.
void registerAll() {
  for (unsigned count : {1000000u, 10000000u}) {
    const std::string size = "/" + std::to_string(count);
    benchmark::RegisterBenchmark(("FirstPicture_Viewer" + size).c_str(), firstPictureOfViewer,
                                 count)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("FirstPicture_Baseline" + size).c_str(), firstPictureOfFloor,
                                 count)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
  }
  for (unsigned count : {1000000u, 10000000u}) {
    const std::string size = "/" + std::to_string(count);
    benchmark::RegisterBenchmark(("Layout_View" + size).c_str(), layoutOfView, count)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("Layout_Baseline" + size).c_str(), bareLayout, count)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RegisterBenchmark("State_Viewer/10000000", stateOf, 10000000u)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("State_Baseline", stateOf, 1000u)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDir().mkpath(QString::fromStdString(DATA));
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  removeFiles();
  return 0;
}
