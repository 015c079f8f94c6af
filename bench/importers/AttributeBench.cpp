// What keeping the attributes costs: each input imported keeping every
// attribute against the same import keeping none (ImportOptions::
// keepAttributes), in the same run:
//  - a CSV of a 1,000,000-node random recursive tree with 5 extra columns:
//    an integer size, a fraction, a team name (20 values), a date as text,
//    and a column of numbers that turns into text half way down (its first
//    half is read again for its texts, the costliest case);
//  - a generated folder of 100,000 entries (1,000 folders of files of
//    random apparent sizes, made with ftruncate so that they take no disk;
//    some hard links and symbolic links among them).
// The files are generated into VORNIS_BENCH_DATA once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "BenchTrees.h"

using namespace vornis;

namespace {

constexpr unsigned CSV_NODES = 1000000;
constexpr unsigned FOLDERS = 1000, FILES_PER_FOLDER = 99;  // 100,000 entries and the root
const std::string DATA = VORNIS_BENCH_DATA;
const std::string CSV = DATA + "/rrt-1m-5-columns.csv";
const std::string FOLDER = DATA + "/folder-100k";

const char* const TEAMS[] = {"Sales",   "Field",  "Support", "Research", "Finance",
                             "Legal",   "Ops",    "Design",  "Data",     "Platform",
                             "Mobile",  "Web",    "Hiring",  "Facility", "Security",
                             "Quality", "Travel", "Press",   "Training", "Board"};

void writeCsv() {
  if (std::ifstream(CSV).good()) return;
  std::vector<unsigned> parents = bench::randomRecursiveParents(CSV_NODES);
  std::mt19937_64 random(7);
  std::string text = "id,parent,name,size,ratio,team,created,note\n";
  text.reserve(std::size_t(CSV_NODES) * 72);
  char row[160];
  for (unsigned i = 0; i < CSV_NODES; ++i) {
    unsigned day = static_cast<unsigned>(random() % 3650);
    bool late = i >= CSV_NODES / 2 && i % 1000 == 0;  // text from half way down
    char note[16];
    if (late)
      std::snprintf(note, sizeof note, "n/a");
    else
      std::snprintf(note, sizeof note, "%u", static_cast<unsigned>(random() % 100000));
    int n = std::snprintf(row, sizeof row, "%u,%s,node %u,%llu,%.4f,%s,%04u-%02u-%02u,%s\n", i,
                          i == 0 ? "" : std::to_string(parents[i]).c_str(), i,
                          static_cast<unsigned long long>(random() % 4000000000ull),
                          (random() % 100000) / 100000.0, TEAMS[random() % 20], 2015 + day / 365,
                          1 + day % 365 / 31, 1 + day % 28, note);
    text.append(row, static_cast<std::size_t>(n));
  }
  bench::writeFile(CSV, text);
}

void makeFolder() {
  std::string done = FOLDER + "/.complete";
  if (std::ifstream(done).good()) return;
  std::string command = "rm -rf '" + FOLDER + "' && mkdir -p '" + FOLDER + "'";
  if (std::system(command.c_str()) != 0) return;
  std::mt19937_64 random(11);
  for (unsigned f = 0; f < FOLDERS; ++f) {
    // Folders nested ten deep at most, so that sizes add up along paths.
    std::string folder = FOLDER + "/d" + std::to_string(f % 10);
    if (f >= 10) folder += "/s" + std::to_string(f);
    mkdir(folder.c_str(), 0755);
    for (unsigned k = 0; k < FILES_PER_FOLDER - (f < 10 ? 1 : 0); ++k) {
      std::string file = folder + "/f" + std::to_string(k);
      if (k % 100 == 98) {
        if (symlink("f0", file.c_str()) != 0) continue;
      } else if (k % 100 == 97 && f > 0) {
        if (link((FOLDER + "/d0/f0").c_str(), file.c_str()) != 0) continue;
      } else {
        int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) continue;
        if (ftruncate(fd, static_cast<off_t>(random() % 1000000)) != 0) {
        }
        close(fd);
      }
    }
  }
  std::ofstream(done) << "";
}

void import(benchmark::State& state, const std::string& path, bool keep) {
  ImportOptions options;
  options.keepAttributes = keep;
  std::size_t attributes = 0, nodes = 0;
  for (auto _ : state) {
    ImportResult result = importTree(path, options);
    std::unique_ptr<Graph> graph(result.graph);
    if (!result.ok()) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    attributes = result.attributes.size();
    nodes = graph->numberOfNodes();
  }
  state.counters["nodes"] = double(nodes);
  state.counters["attributes"] = double(attributes);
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
      std::printf("%-52s  n/a (a run failed or was filtered out)\n", label.c_str());
      return;
    }
    double ratio = a->second / b->second;
    std::printf("%-52s %8.3f  (target <= %g: %s)\n", label.c_str(), ratio, target,
                ratio <= target ? "met" : "NOT met");
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string command = "mkdir -p '" + DATA + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot create %s\n", DATA.c_str());
  writeCsv();
  makeFolder();
  // Names follow scripts/bench: <Family>_Baseline is the family's baseline.
  benchmark::RegisterBenchmark("ImportCsv1m5Columns_Baseline", import, CSV, false)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3);
  benchmark::RegisterBenchmark("ImportCsv1m5Columns_AllAttributes", import, CSV, true)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3);
  benchmark::RegisterBenchmark("ImportFolder100k_Baseline", import, FOLDER, false)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3);
  benchmark::RegisterBenchmark("ImportFolder100k_AllAttributes", import, FOLDER, true)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (import keeping every attribute / the same keeping none, same run):\n");
  reporter.printRatio("CSV, 1M nodes, 5 extra columns", "ImportCsv1m5Columns_AllAttributes",
                      "ImportCsv1m5Columns_Baseline", 1.5);
  reporter.printRatio("folder, 100,000 entries", "ImportFolder100k_AllAttributes",
                      "ImportFolder100k_Baseline", 1.5);
  benchmark::Shutdown();
  return 0;
}
