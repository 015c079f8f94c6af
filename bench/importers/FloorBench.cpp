// The importers against the floor of their work, in the same run:
// - ImportCsv: importTree() of a CSV of a random recursive tree (id,
//   parent, name) of 1,000,000 and 10,000,000 rows, against one thread
//   that reads the same file and takes each row's id, parent and name (the
//   name as a slice of the text): the least any importer must do;
// - ImportJsonTable: the same tree as a JSON table against one thread
//   reading it and taking the three members of each object;
// - ImportFolder: importTree() of a generated folder of 200,000 entries
//   against `ncdu -o` of the same folder (its JSON export written to
//   /dev/null), warm cache (both run once before the timing). The folder
//   import's trees are compared between iterations: counter "sameTree" is 1
//   when every run gave the same tree.
// The inputs are generated into VORNIS_BENCH_DATA at the start and removed
// at the end (the 10,000,000-row files take about 300 MB each).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vornis/Graph.h>
#include <vornis/Iterator.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchTrees.h"

using namespace vornis;

namespace {

const std::string DATA = VORNIS_BENCH_DATA;
constexpr unsigned FOLDER_ENTRIES = 200000;

std::string csvPath(unsigned rows) {
  return DATA + "/floor-rrt-" + std::to_string(rows) + ".csv";
}
std::string jsonPath(unsigned rows) {
  return DATA + "/floor-rrt-" + std::to_string(rows) + ".json";
}
const std::string FOLDER = DATA + "/floor-folder-200k";

void writeCsv(unsigned rows) {
  std::vector<unsigned> parents = bench::randomRecursiveParents(rows);
  std::string text = "id,parent,name\n0,,root\n";
  text.reserve(std::size_t(rows) * 24);
  char row[64];
  for (unsigned i = 1; i < rows; ++i) {
    int n = std::snprintf(row, sizeof row, "%u,%u,node %u\n", i, parents[i], i);
    text.append(row, std::size_t(n));
  }
  bench::writeFile(csvPath(rows), text);
}

void writeJson(unsigned rows) {
  bench::writeFile(jsonPath(rows), bench::jsonTable(bench::randomRecursiveParents(rows)));
}

// 2,000 folders of 99 files and links each (with the folders, 200,000
// entries and the root), nested up to four deep so that sizes add up along
// paths; every 50th file a hard link to one file of the first folder.
void makeFolder() {
  std::string done = FOLDER + ".complete";
  if (access(done.c_str(), F_OK) == 0) return;
  std::string command = "rm -rf '" + FOLDER + "' && mkdir -p '" + FOLDER + "'";
  if (std::system(command.c_str()) != 0) return;
  constexpr unsigned FOLDERS = 2000;
  unsigned made = 0;
  for (unsigned f = 0; f < FOLDERS; ++f) {
    std::string folder = FOLDER;
    // f's ancestors: f / 10, f / 100, f / 1000 (those above 0).
    for (unsigned scale : {1000u, 100u, 10u})
      if (f / scale > 0) folder += "/d" + std::to_string(f / scale);
    folder += "/d" + std::to_string(f);
    mkdir(folder.c_str(), 0755);
    ++made;
    for (unsigned k = 0; k < 99 && made < FOLDER_ENTRIES; ++k, ++made) {
      std::string file = folder + "/f" + std::to_string(k);
      if (k % 50 == 49 && f > 0) {
        if (link((FOLDER + "/d0/f0").c_str(), file.c_str()) != 0) continue;
      } else if (k % 33 == 32) {
        if (symlink("f0", file.c_str()) != 0) continue;
      } else {
        int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) continue;
        if (ftruncate(fd, off_t((f * 7919u + k * 104729u) % 1000000u)) != 0) {
        }
        close(fd);
      }
    }
  }
  int fd = open(done.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) close(fd);
}

std::string readAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    text.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(text.data(), 1, text.size(), f) != text.size()) text.clear();
    std::fclose(f);
  }
  return text;
}

// The floor's table: each row's parent and its name as a slice of the text.
struct Table {
  std::vector<std::uint32_t> parents;
  std::vector<std::string_view> names;
};

void place(Table& table, std::uint32_t id, std::uint32_t parent, std::string_view name) {
  if (id >= table.parents.size()) {
    table.parents.resize(std::size_t(id) + 1, node::INVALID_ID);
    table.names.resize(std::size_t(id) + 1);
  }
  table.parents[id] = parent;
  table.names[id] = name;
}

Table parseCsvRows(const std::string& text) {
  Table table;
  const char* at = text.data() + text.find('\n') + 1;  // past the header
  const char* end = text.data() + text.size();
  while (at < end) {
    std::uint32_t id = 0, parent = node::INVALID_ID;
    at = std::from_chars(at, end, id).ptr + 1;
    if (*at != ',') at = std::from_chars(at, end, parent).ptr;
    const char* name = at + 1;
    const char* line = static_cast<const char*>(std::memchr(name, '\n', std::size_t(end - name)));
    if (!line) line = end;
    place(table, id, parent, std::string_view(name, std::size_t(line - name)));
    at = line + 1;
  }
  return table;
}

// {"id":N,"parent":M|null,"name":"..."} objects, as bench::jsonTable writes them.
Table parseJsonRows(const std::string& text) {
  Table table;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while ((at = static_cast<const char*>(std::memchr(at, '{', std::size_t(end - at))))) {
    std::uint32_t id = 0, parent = node::INVALID_ID;
    at = std::from_chars(at + 6, end, id).ptr + 10;  // {"id": ... ,"parent":
    if (*at == 'n')
      at += 4;
    else
      at = std::from_chars(at, end, parent).ptr;
    const char* name = at + 9;  // ,"name":"
    const char* close = static_cast<const char*>(std::memchr(name, '"', std::size_t(end - name)));
    if (!close) break;
    place(table, id, parent, std::string_view(name, std::size_t(close - name)));
    at = close;
  }
  return table;
}

void floorOf(benchmark::State& state, const std::string& path, unsigned rows,
             Table (*parse)(const std::string&)) {
  for (auto _ : state) {
    std::string text = readAll(path);
    Table table = parse(text);
    benchmark::DoNotOptimize(table.names.data());
    if (table.parents.size() != rows) state.SkipWithError("the floor did not read the tree");
  }
}

void importOf(benchmark::State& state, const std::string& path, unsigned rows) {
  for (auto _ : state) {
    ImportResult result = importTree(path);
    std::unique_ptr<Graph> graph(result.graph);
    if (!result.ok() || graph->numberOfNodes() != rows)
      state.SkipWithError(result.error.empty() ? "wrong node count" : result.error.c_str());
  }
}

// A tree's shape and labels as one number, to compare runs.
std::uint64_t fingerprint(Graph* graph) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  std::unique_ptr<Iterator<node>> nodes(graph->getNodes());
  while (nodes->hasNext()) {
    node n = nodes->next();
    mix(n.id);
    for (char c : labels->getNodeValue(n)) mix(static_cast<unsigned char>(c));
    std::unique_ptr<Iterator<node>> children(graph->getOutNodes(n));
    while (children->hasNext()) mix(children->next().id);
  }
  return h;
}

void importFolderOf(benchmark::State& state) {
  std::uint64_t first = 0;
  bool same = true;
  std::size_t nodes = 0;
  for (auto _ : state) {
    ImportResult result = importTree(FOLDER);
    std::unique_ptr<Graph> graph(result.graph);
    if (!result.ok()) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    state.PauseTiming();
    std::uint64_t print = fingerprint(graph.get());
    if (first == 0) first = print;
    same = same && print == first;
    nodes = graph->numberOfNodes();
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(nodes);
  state.counters["sameTree"] = same ? 1 : 0;
}

// ncdu -o /dev/null FOLDER, timed from the fork to the exit.
void ncduOf(benchmark::State& state) {
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      execlp("ncdu", "ncdu", "-0", "-o", "/dev/null", FOLDER.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("ncdu -o failed (is ncdu installed?)");
      return;
    }
  }
}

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
      std::printf("%-44s  n/a (a run failed or was filtered out)\n", label.c_str());
      return;
    }
    double ratio = a->second / b->second;
    std::printf("%-44s %7.3f  (%.1f against %.1f ms; target <= %g: %s)\n", label.c_str(), ratio,
                a->second * 1e3, b->second * 1e3, target, ratio <= target ? "met" : "NOT met");
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string command = "mkdir -p '" + DATA + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot create %s\n", DATA.c_str());
  const unsigned sizes[] = {1000000u, 10000000u};
  for (unsigned rows : sizes) {
    writeCsv(rows);
    if (rows == 1000000u) writeJson(rows);
  }
  makeFolder();
  // Warm the cache for both contenders.
  delete importTree(FOLDER).graph;
  // Each contender beside its floor, so that both meet the same load.
  for (unsigned rows : sizes) {
    const std::string size = "/" + std::to_string(rows);
    benchmark::RegisterBenchmark(("ImportCsv_Baseline" + size).c_str(), floorOf, csvPath(rows),
                                 rows, parseCsvRows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(rows > 1000000u ? 0.1 : 1.0);
    benchmark::RegisterBenchmark(("ImportCsv_Importer" + size).c_str(), importOf, csvPath(rows),
                                 rows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(rows > 1000000u ? 0.1 : 1.0);
  }
  benchmark::RegisterBenchmark("ImportJsonTable_Baseline/1000000", floorOf, jsonPath(1000000u),
                               1000000u, parseJsonRows)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("ImportJsonTable_Importer/1000000", importOf, jsonPath(1000000u),
                               1000000u)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("ImportFolder_Baseline/200000", ncduOf)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("ImportFolder_Importer/200000", importFolderOf)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (importer / its floor, same run; %u hardware threads):\n",
              std::thread::hardware_concurrency());
  for (unsigned rows : sizes) {
    const std::string size = "/" + std::to_string(rows);
    reporter.printRatio("CSV " + std::to_string(rows) + " rows / read + parse",
                        "ImportCsv_Importer" + size, "ImportCsv_Baseline" + size, 2.0);
  }
  reporter.printRatio("JSON table 1000000 rows / read + parse", "ImportJsonTable_Importer/1000000",
                      "ImportJsonTable_Baseline/1000000", 2.0);
  reporter.printRatio("folder 200000 entries / ncdu -o", "ImportFolder_Importer/200000",
                      "ImportFolder_Baseline/200000", 0.8);
  benchmark::Shutdown();
  for (unsigned rows : sizes) std::remove(csvPath(rows).c_str());
  std::remove(jsonPath(1000000u).c_str());
  return 0;
}
