// The importers on 1,000,000-node files against Node.js JSON.parse plus
// d3-hierarchy's stratify() on the same JSON table, in the same run.
//
// Files are generated into VORNIS_BENCH_DATA. The baseline runs
// `node stratify.mjs FILE MODULES`; node comes from $VORNIS_NODE or PATH,
// d3-hierarchy from $VORNIS_D3_MODULES or the build tree's node/node_modules
// (scripts/bench installs it there). d3's stratify() is quadratic on a
// path (minutes at 200,000 nodes), so on the path it runs on 20,000 nodes
// and reports its time scaled by (200,000/20,000)^2, unless
// VORNIS_BENCH_D3_FULL_PATH=1 asks for the real 200,000-node run.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "BenchTrees.h"

using namespace vornis;

namespace {

constexpr unsigned TREE_NODES = 1000000;
constexpr unsigned PATH_NODES = 200000;
constexpr unsigned SMALL_PATH_NODES = 20000;

const std::string DATA = VORNIS_BENCH_DATA;
const std::string TREE_JSON = DATA + "/rrt-1m.json";
const std::string TREE_NEWICK = DATA + "/rrt-1m.nwk";
const std::string PATH_JSON = DATA + "/path-200k.json";
const std::string PATH_NEWICK = DATA + "/path-200k.nwk";
const std::string SMALL_PATH_JSON = DATA + "/path-20k.json";

bool fullD3Path() {
  const char* value = std::getenv("VORNIS_BENCH_D3_FULL_PATH");
  return value && std::string(value) == "1";
}

void generateFiles() {
  std::string command = "mkdir -p '" + DATA + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot create %s\n", DATA.c_str());
  std::vector<unsigned> tree = bench::randomRecursiveParents(TREE_NODES);
  bench::writeFile(TREE_JSON, bench::jsonTable(tree));
  bench::writeFile(TREE_NEWICK, bench::newick(tree));
  std::vector<unsigned> path = bench::pathParents(PATH_NODES);
  bench::writeFile(PATH_JSON, bench::jsonTable(path));
  bench::writeFile(PATH_NEWICK, bench::newick(path));
  bench::writeFile(SMALL_PATH_JSON, bench::jsonTable(bench::pathParents(SMALL_PATH_NODES)));
}

void importFile(benchmark::State& state, const std::string& path, unsigned nodes) {
  for (auto _ : state) {
    ImportResult result = importTree(path);
    std::unique_ptr<Graph> graph(result.graph);
    if (!result.ok() || graph->numberOfNodes() != nodes) {
      state.SkipWithError(result.error.empty() ? "wrong node count" : result.error.c_str());
      return;
    }
  }
  state.counters["nodes"] = nodes;
}

// Runs the Node.js baseline once per iteration and reports the time it
// measured itself (file read + JSON.parse + stratify, without node's
// start), multiplied by timeScale.
void d3Stratify(benchmark::State& state, const std::string& path, double timeScale) {
  const char* node = std::getenv("VORNIS_NODE");
  const char* modules = std::getenv("VORNIS_D3_MODULES");
  std::string command = std::string(node ? node : "node") + " --max-old-space-size=8192 '" +
                        VORNIS_BENCH_SOURCE "/stratify.mjs' '" + path + "' '" +
                        (modules ? modules : VORNIS_BINARY_DIR "/node/node_modules") + "'";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char line[512] = {0};
    bool got = pipe && std::fgets(line, sizeof line, pipe);
    int status = pipe ? pclose(pipe) : -1;
    const char* total = got ? std::strstr(line, "\"total_ms\":") : nullptr;
    if (status != 0 || !total) {
      state.SkipWithError(("baseline failed: " + command).c_str());
      return;
    }
    state.SetIterationTime(std::atof(total + 11) / 1000.0 * timeScale);
  }
  if (timeScale != 1.0)
    state.SetLabel("d3 on " + std::to_string(SMALL_PATH_NODES) + " nodes, time x" +
                   std::to_string(int(timeScale)) + " (quadratic)");
}

// Keeps each run's time per iteration by name, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio(const std::string& label, const std::string& ours, const std::string& base,
                  double target) const {
    auto a = seconds.find(ours), b = seconds.find(base);
    if (a == seconds.end() || b == seconds.end()) {
      std::printf("%-58s  n/a (a run failed or was filtered out)\n", label.c_str());
      return;
    }
    double ratio = a->second / b->second;
    std::printf("%-58s %8.4f  (target <= %g: %s)\n", label.c_str(), ratio, target,
                ratio <= target ? "met" : "NOT met");
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  generateFiles();
  // Names follow scripts/bench: <Family>_Baseline is the family's baseline.
  benchmark::RegisterBenchmark("ImportRrt1m_Baseline", d3Stratify, TREE_JSON, 1.0)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ImportRrt1m_JsonTable", importFile, TREE_JSON, TREE_NODES)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2);
  benchmark::RegisterBenchmark("ImportRrt1m_Newick", importFile, TREE_NEWICK, TREE_NODES)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2);
  // d3 on the small path, its time scaled by the square of the size ratio,
  // unless the full run is asked for.
  const bool full = fullD3Path();
  const double scale = full ? 1.0 : double(PATH_NODES) / SMALL_PATH_NODES;
  benchmark::RegisterBenchmark("ImportPath200k_Baseline", d3Stratify,
                               full ? PATH_JSON : SMALL_PATH_JSON, scale * scale)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ImportPath200k_JsonTable", importFile, PATH_JSON, PATH_NODES)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ImportPath200k_Newick", importFile, PATH_NEWICK, PATH_NODES)
      ->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (importer time / d3 JSON.parse + stratify time, same run):\n");
  reporter.printRatio("JSON table, random recursive tree 1M", "ImportRrt1m_JsonTable",
                      "ImportRrt1m_Baseline", 0.2);
  reporter.printRatio("Newick, random recursive tree 1M (vs d3 on the JSON)", "ImportRrt1m_Newick",
                      "ImportRrt1m_Baseline", 0.2);
  reporter.printRatio(
      full ? "JSON table, path 200k" : "JSON table, path 200k (d3 run on 20k, time x100)",
      "ImportPath200k_JsonTable", "ImportPath200k_Baseline", 0.01);
  benchmark::Shutdown();
  return 0;
}
