// What the navigator does with a neighbourhood around a star centre: build
// the view (OUT_NEIGHBORS, distance 1), ask outdeg of each of its nodes,
// getSource() (as the mouse handling does, through the host's
// implementation, which calls indeg on the view) and getNodes().
// "Recycled" is the navigator as it now works: each view is built in the
// memory the one before released, and the leaves are told by
// forEachListedLeaf.
// The figure is the time with 200,000 children over the time with 2,000;
// linear cost gives 100. Names follow scripts/bench: each family's 2,000
// children run is its "_Baseline", so the script prints the ratio too.
#include <benchmark/benchmark.h>

#include <vornis/Graph.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NodeNeighborhoodView.h"

namespace {

using Buffers = NodeNeighborhoodView::Buffers;

struct StarGraph {
  std::unique_ptr<vornis::Graph> graph;
  vornis::node centre;
  explicit StarGraph(unsigned int children) : graph(vornis::newGraph()) {
    centre = graph->addNode();
    std::vector<vornis::node> leaves;
    graph->addNodes(children, &leaves);
    std::vector<std::pair<vornis::node, vornis::node>> ends;
    ends.reserve(children);
    for (vornis::node leaf : leaves) ends.emplace_back(centre, leaf);
    graph->addEdges(ends);
  }
};

// With recycle, each view is built in the buffers the one before released
// and the leaves are found as the display graph finds them; otherwise in
// fresh memory, with outdeg over getNodes(). Each recycled view comes after
// one around a leaf, as in a climb from a child to the centre.
void neighborhood(benchmark::State& state, unsigned int children, bool recycle) {
  const StarGraph star(children);
  NodeNeighborhoodView::Buffers buffers;
  for (auto _ : state) {
    if (recycle) {
      NodeNeighborhoodView leaf(star.graph.get(), vornis::node(star.centre.id + 1),
                                NodeNeighborhoodView::OUT_NEIGHBORS, 1, false, "", 0,
                                std::move(buffers));
      buffers = leaf.releaseBuffers();
    }
    auto* view =
        new NodeNeighborhoodView(star.graph.get(), star.centre, NodeNeighborhoodView::OUT_NEIGHBORS,
                                 1, false, "", 0, recycle ? std::move(buffers) : Buffers());
    unsigned long degrees = 0;
    if (recycle) {
      view->forEachListedLeaf([&degrees](vornis::node) { ++degrees; });
    } else {
      vornis::Iterator<vornis::node>* nodes = view->getNodes();
      while (nodes->hasNext()) degrees += view->outdeg(nodes->next());
      delete nodes;
    }
    benchmark::DoNotOptimize(degrees);
    benchmark::DoNotOptimize(view->getSource());
    vornis::Iterator<vornis::node>* nodes = view->getNodes();
    benchmark::DoNotOptimize(nodes->hasNext());
    delete nodes;
    if (recycle) buffers = view->releaseBuffers();
    delete static_cast<vornis::Graph*>(view);
  }
  state.SetItemsProcessed(state.iterations() * children);
}

void navigatorNeighborhood(benchmark::State& state, unsigned int children) {
  neighborhood(state, children, false);
}

void recycledNeighborhood(benchmark::State& state, unsigned int children) {
  neighborhood(state, children, true);
}

// Baseline: the same queries on the star graph itself (outdeg of every node,
// getSource(), getNodes()), to show how the host's own answers scale on this
// machine in the same run.
void hostStarQueries(benchmark::State& state, unsigned int children) {
  const StarGraph star(children);
  const vornis::Graph* graph = star.graph.get();
  for (auto _ : state) {
    unsigned long degrees = 0;
    vornis::Iterator<vornis::node>* nodes = graph->getNodes();
    while (nodes->hasNext()) degrees += graph->outdeg(nodes->next());
    delete nodes;
    benchmark::DoNotOptimize(degrees);
    benchmark::DoNotOptimize(graph->getSource());
    nodes = graph->getNodes();
    benchmark::DoNotOptimize(nodes->hasNext());
    delete nodes;
  }
  state.SetItemsProcessed(state.iterations() * children);
}

void registerFamily(const std::string& family, void (*run)(benchmark::State&, unsigned int)) {
  // Five repetitions: the ratio printed at the end is that of the medians,
  // which a busy machine disturbs less than single runs.
  benchmark::RegisterBenchmark((family + "_Baseline").c_str(), run, 2000u)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5);
  benchmark::RegisterBenchmark((family + "_Children200000").c_str(), run, 200000u)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5);
}

/// Keeps each benchmark's median time per iteration so that main can print
/// the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  registerFamily("StarNeighborhood", navigatorNeighborhood);
  registerFamily("StarNeighborhoodRecycled", recycledNeighborhood);
  registerFamily("StarHostQueries", hostStarQueries);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"StarNeighborhood", "StarNeighborhoodRecycled", "StarHostQueries"}) {
    const auto small = reporter.medians.find(std::string(name) + "_Baseline");
    const auto large = reporter.medians.find(std::string(name) + "_Children200000");
    if (small != reporter.medians.end() && large != reporter.medians.end())
      std::printf("%s: 200,000 children / 2,000 children = %.1f (linear: 100)\n", name,
                  large->second / small->second);
  }
  benchmark::Shutdown();
  return 0;
}
