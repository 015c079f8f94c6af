// How soon a load stops once cancelled, phase by phase, on a random
// recursive tree of 3,000,000 nodes written as the CSV a person would open
// (id, parent, name; generated here and removed at the end).
//
// Cancel_Load/PHASE opens the file in a viewer that shows a small
// tree, with the progress dialog a window has. When the dialog names PHASE
// ("parsing", "laying out", "binding", "first frame"), the watcher cancels
// the dialog, as its Cancel button or Escape does; the time is from there to
// the load's return (manual time, and the counter "ms"). The load must say
// it was cancelled in that phase and leave the small tree shown, or the run
// is an error. Cancel_Baseline/PHASE is the same on a 1,000-node tree,
// where every phase is short: the ratio is what the size of the tree adds to
// honouring a cancel. Cancel_Load/layoutRunning and bindRunning cancel
// 100 and 50 ms into those phases, while their steps run on their thread.
//
// Run under a display (scripts/bench starts Xvfb); the navigator comes from
// the build tree's plugin folder.
#include <benchmark/benchmark.h>

#include <vornis/GlMainWidget.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "LoadProgress.h"
#include "PluginDirectory.h"
#include "Viewer.h"

using namespace vornis;

namespace {

const std::string DATA = VORNIS_BENCH_DATA;
constexpr int WIDTH = 800, HEIGHT = 600;
constexpr unsigned LARGE = 3000000, SMALL = 1000;

std::string treePath(unsigned count) {
  return DATA + "/cancel-rrt-" + std::to_string(count) + ".csv";
}

// The parent of node i is uniform below i (fixed seed), as bench_load's trees.
void writeTree(unsigned count) {
  std::ofstream out(treePath(count));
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
}

struct Phase {
  const char* label;  // the dialog's while the phase runs
  const char* said;   // in the message of a load cancelled then
  const char* name;   // in the benchmark's name
  int intoMs = 0;     // how long after the phase began the cancel comes
};

const Phase PHASES[] = {{"parsing", "import cancelled", "parse"},
                        {"laying out", "while laying out", "layout"},
                        {"binding", "while binding", "bind"},
                        {"first frame", "while drawing the first frame", "firstFrame"}};

// Cancelled while the large tree's step runs on its thread, not as it
// begins (the 1,000-node tree's steps are over by then).
const Phase RUNNING[] = {{"laying out", "while laying out", "layoutRunning", 100},
                         {"binding", "while binding", "bindRunning", 50}};

// A viewer whose widget is a real, never mapped X window, showing the
// built-in sample: the tree a cancelled load must leave in place.
std::unique_ptr<Viewer> viewerWithSample(std::string& error) {
  auto viewer = std::make_unique<Viewer>();
  GlMainWidget* widget = viewer->widget();
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(WIDTH, HEIGHT);
  widget->show();
  QCoreApplication::processEvents();
  if (!viewer->show(Viewer::read(""), "", error) || !viewer->activate("BrevantInteractor", error))
    viewer.reset();
  return viewer;
}

void cancelIn(benchmark::State& state, unsigned count, const Phase& phase) {
  const std::string path = treePath(count);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    std::unique_ptr<Viewer> viewer = viewerWithSample(error);
    if (!viewer) {
      state.SkipWithError(error.c_str());
      break;
    }
    const std::string before = viewer->fileName();
    QWidget owner;  // the dialog's parent, so that the watcher finds it
    LoadProgress progress(&owner);
    QElapsedTimer inPhase;
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(0);  // at every turn of the event loop the load makes
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = owner.findChild<QProgressDialog*>();
      if (cancelled || !dialog || dialog->labelText() != phase.label) return;
      if (!inPhase.isValid()) inPhase.start();
      if (inPhase.elapsed() < phase.intoMs) return;
      cancelled = true;
      dialog->cancel();  // what its Cancel button and Escape do
    });
    watch.start();
    state.ResumeTiming();
    const bool opened = viewer->open(path, error, &progress);
    // From the moment the cancel was due: a press then waits for the load's
    // next turn of the event loop, and that wait is part of the figure.
    const double ms = cancelled ? inPhase.nsecsElapsed() / 1e6 - phase.intoMs : 0;
    state.PauseTiming();
    watch.stop();
    progress.finish();
    state.SetIterationTime(ms / 1e3);
    total += ms;
    std::string fault;
    if (!cancelled) {
      fault = "the phase never showed";
    } else if (opened || error.find(phase.said) == std::string::npos) {
      fault = "not cancelled in the phase: " + error;
    } else if (viewer->fileName() != before) {
      fault = "the tree shown before is gone";
    }
    viewer.reset();  // waits for the work it abandoned, outside the figure
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.counters["ms"] = total / std::max<double>(1, state.iterations());
  state.SetLabel(std::to_string(count) + " nodes");
}

// Each phase's contender next to its baseline, so both meet the same machine.
void registerAll() {
  for (const Phase& phase : PHASES) {
    benchmark::RegisterBenchmark((std::string("Cancel_Load/") + phase.name).c_str(), cancelIn,
                                 LARGE, phase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("Cancel_Baseline/") + phase.name).c_str(), cancelIn,
                                 SMALL, phase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
  }
  for (const Phase& phase : RUNNING)
    benchmark::RegisterBenchmark((std::string("Cancel_Load/") + phase.name).c_str(), cancelIn,
                                 LARGE, phase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDir().mkpath(QString::fromStdString(DATA));
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  benchmark::Initialize(&argc, argv);
  writeTree(LARGE);
  writeTree(SMALL);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (unsigned count : {LARGE, SMALL}) std::remove(treePath(count).c_str());
  return 0;
}
