// Opening and walking a store (by default 1,000,000 generated nodes; set
// VORNIS_BENCH_STORE to a store's folder, or VORNIS_BENCH_STORE_NODES to
// generate that many) against the same work on a 1,000-node tree in
// memory: the open (the manifest, then the root's children answered), one
// step of a walk (the centre's children with their labels, counts and
// bars, its ancestors up to the root), and a prefix search. Compare the
// store's times with the in-memory baselines of the same run, as ratios.
#include <benchmark/benchmark.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/TreeShape.h>
#include <vornis/internal/TreeImporter.h>
#include <vornis/internal/TreeStore.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "StoreGenerator.h"

using namespace vornis;

namespace {

std::string storeFolder() {
  static const std::string folder = [] {
    if (const char* given = std::getenv("VORNIS_BENCH_STORE")) return std::string(given);
    const char* count = std::getenv("VORNIS_BENCH_STORE_NODES");
    const std::uint64_t nodes = count ? std::strtoull(count, nullptr, 10) : 1000000;
    const std::string made =
        (std::filesystem::temp_directory_path() / ("vornis-bench-store-" + std::to_string(nodes)))
            .string();
    if (!TreeStore::isStore(made)) bench::generateStore(made, nodes);
    return made;
  }();
  return folder;
}

std::unique_ptr<TreeStore> openStore() {
  std::string error;
  std::unique_ptr<TreeStore> store = TreeStore::open(storeFolder(), error);
  if (!store) std::fprintf(stderr, "%s\n", error.c_str()), std::abort();
  return store;
}

// A path list of 1,000 entries: ten folders of ten folders of nine files.
std::string thousandPaths() {
  std::string text;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b)
      for (int c = 0; c < 9; ++c)
        text += "root/d" + std::to_string(a) + "/e" + std::to_string(b) + "/f" + std::to_string(c) +
                "\n";
  return text;
}

// The baseline: a 1,000-node tree in memory, read from its text.
void BM_OpenInMemory1000(benchmark::State& state) {
  const std::string text = thousandPaths();
  for (auto _ : state) {
    ImportResult result = importTreeFromString(text, TreeFormat::PATHS, "thousand.paths");
    benchmark::DoNotOptimize(result.graph);
    delete result.graph;
  }
}
BENCHMARK(BM_OpenInMemory1000)->Unit(benchmark::kMicrosecond);

// Opening the store: its manifest, then what the first picture's centre
// needs (the root's children with their labels, counts and bars).
void BM_OpenStore(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    std::unique_ptr<TreeStore> store = openStore();
    const std::uint64_t first = store->firstChild(0);
    for (std::uint64_t c = first; c < first + store->childCount(0); ++c)
      sum += store->x(c) + store->width(c) + double(store->descendants(c)) + store->label(c).size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["nodes"] = double(openStore()->size());
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

// One step of a walk in memory: down to the heaviest child, reading every
// child's label and descendants, then the ancestors up to the root.
void BM_WalkInMemory1000(benchmark::State& state) {
  ImportResult result = importTreeFromString(thousandPaths(), TreeFormat::PATHS, "thousand.paths");
  std::unique_ptr<Graph> graph(result.graph);
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  std::vector<std::uint64_t> below(graph->numberOfNodes() + 1, 0);
  // Descendant counts, children before parents (the path list's ids are in entry order).
  for (unsigned id = graph->numberOfNodes(); id-- > 0;)
    forEach(graph->getInNodes(node(id)), [&](node p) { below[p.id] += below[id] + 1; });
  const node root = graph->getSource();
  node centre = root;
  double sum = 0;
  for (auto _ : state) {
    node heaviest;
    forEach(graph->getOutNodes(centre), [&](node c) {
      sum += labels->getNodeValue(c).size() + double(below[c.id]);
      if (!heaviest.isValid() || below[c.id] > below[heaviest.id]) heaviest = c;
    });
    for (node up = centre; up.isValid();) {
      node parent;
      forEach(graph->getInNodes(up), [&](node p) { parent = p; });
      sum += labels->getNodeValue(up).size();
      up = parent;
    }
    centre = heaviest.isValid() ? heaviest : root;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WalkInMemory1000)->Unit(benchmark::kMicrosecond);

// The same step on the store, with the bars the frame would draw.
void BM_WalkStore(benchmark::State& state) {
  std::unique_ptr<TreeStore> store = openStore();
  std::uint64_t centre = 0;
  double sum = 0;
  for (auto _ : state) {
    const std::uint64_t first = store->firstChild(centre), count = store->childCount(centre);
    std::uint64_t heaviest = TreeStore::NONE, most = 0;
    TreeStore::Record r;
    for (std::uint64_t c = first; c < first + count; ++c) {
      store->read(c, r);
      sum += r.label.size() + double(r.descendants) + r.x + r.width;
      if (heaviest == TreeStore::NONE || r.descendants > most) heaviest = c, most = r.descendants;
    }
    for (std::uint64_t up = centre; up != TreeStore::NONE && store->read(up, r); up = r.parent)
      sum += r.label.size();
    centre = heaviest != TreeStore::NONE ? heaviest : 0;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["nodes"] = double(store->size());
}
BENCHMARK(BM_WalkStore)->Unit(benchmark::kMicrosecond);

// Find: every label of the 1,000 nodes compared with a prefix...
void BM_FindInMemory1000(benchmark::State& state) {
  ImportResult result = importTreeFromString(thousandPaths(), TreeFormat::PATHS, "thousand.paths");
  std::unique_ptr<Graph> graph(result.graph);
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  for (auto _ : state) {
    std::size_t found = 0;
    forEach(graph->getNodes(),
            [&](node n) { found += labels->getNodeValue(n).rfind("e7", 0) == 0; });
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindInMemory1000)->Unit(benchmark::kMicrosecond);

// ... against the store's label index (a binary search, ten answers).
void BM_FindStore(benchmark::State& state) {
  std::unique_ptr<TreeStore> store = openStore();
  std::uint64_t k = 0;
  for (auto _ : state) {
    const std::string prefix = "n" + std::to_string(12345 + (k++ % 1000) * 7919);
    benchmark::DoNotOptimize(store->findPrefix(prefix, 10));
  }
}
BENCHMARK(BM_FindStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
