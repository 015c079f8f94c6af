// What the navigator does with a neighbourhood around a star centre: build
// the view (OUT_NEIGHBORS, distance 1), ask outdeg of each of its nodes (as
// the display graph does), getSource() (as the mouse handling does, through
// the host's implementation, which calls indeg on the view) and getNodes().
// The figure is the time with 200,000 children over the time with 2,000;
// linear cost gives 100.
#include <benchmark/benchmark.h>

#include <vornis/Graph.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NodeNeighborhoodView.h"

namespace {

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

void BM_NavigatorNeighborhood(benchmark::State& state) {
  const StarGraph star(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) {
    auto* view = new NodeNeighborhoodView(star.graph.get(), star.centre,
                                          NodeNeighborhoodView::OUT_NEIGHBORS, 1, false, "", 0);
    unsigned long degrees = 0;
    vornis::Iterator<vornis::node>* nodes = view->getNodes();
    while (nodes->hasNext()) degrees += view->outdeg(nodes->next());
    delete nodes;
    benchmark::DoNotOptimize(degrees);
    benchmark::DoNotOptimize(view->getSource());
    nodes = view->getNodes();
    benchmark::DoNotOptimize(nodes->hasNext());
    delete nodes;
    delete static_cast<vornis::Graph*>(view);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NavigatorNeighborhood)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Baseline: the same queries on the star graph itself (outdeg of every node,
// getSource(), getNodes()), to show how the host's own answers scale on this
// machine in the same run.
void BM_HostStarQueries(benchmark::State& state) {
  const StarGraph star(static_cast<unsigned int>(state.range(0)));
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
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostStarQueries)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

/// Keeps each run's time per iteration so that main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.error_occurred == false)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_NavigatorNeighborhood", "BM_HostStarQueries"}) {
    const auto small = reporter.times.find(std::string(name) + "/2000");
    const auto large = reporter.times.find(std::string(name) + "/200000");
    if (small != reporter.times.end() && large != reporter.times.end())
      std::printf("%s: 200,000 children / 2,000 children = %.1f (linear: 100)\n", name,
                  large->second / small->second);
  }
  benchmark::Shutdown();
  return 0;
}
