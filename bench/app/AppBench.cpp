// The viewer's search over the labels of a 1,000,000-node tree. Baseline: a
// plain scan of a vector holding the same labels, comparing each character
// without case (the query folded once). NodeSearch folds the labels once when
// it is built, so a query is one substring search over one buffer. On a tree
// (SearchTree_*), the window's whole query (matches in tree order, the ten
// best ranked, the counts per level and of the root's children) is set
// against the plain count over the same index: it must stay within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>

#include <memory>

#include "NodeSearch.h"

namespace {

constexpr unsigned NODES = 1000000;

// Labels as a taxonomy or a file tree has them: two or three capitalised
// syllable words, some with a number.
const std::vector<std::string>& labels() {
  static const std::vector<std::string> all = [] {
    const char* syllables[] = {"an",  "bel", "cor", "da",  "el", "fin", "gra", "hu",  "is",
                               "jo",  "ka",  "lum", "mer", "no", "or",  "pra", "qui", "ros",
                               "sta", "tu",  "ul",  "ver", "wo", "xa",  "yel", "zor"};
    std::mt19937 random(7);
    std::vector<std::string> made;
    made.reserve(NODES);
    for (unsigned i = 0; i < NODES; ++i) {
      std::string label;
      const unsigned words = 2 + random() % 2;
      for (unsigned w = 0; w < words; ++w) {
        if (w) label += ' ';
        std::string word;
        for (unsigned s = 0, n = 2 + random() % 2; s < n; ++s) word += syllables[random() % 26];
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        label += word;
      }
      if (random() % 4 == 0) label += ' ' + std::to_string(random() % 1000);
      made.push_back(label);
    }
    return made;
  }();
  return all;
}

const char* const QUERIES[] = {"orno", "Stalum", "ver 12", "q"};

void Search_Baseline(benchmark::State& state) {
  const std::vector<std::string>& all = labels();
  std::string query = QUERIES[state.range(0)];
  for (char& c : query) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  };
  for (auto _ : state) {
    unsigned count = 0;
    for (const std::string& label : all)
      count +=
          std::search(label.begin(), label.end(), query.begin(), query.end(), same) != label.end();
    benchmark::DoNotOptimize(count);
  }
}

void Search_NodeSearch(benchmark::State& state) {
  static const vornis::NodeSearch search(labels());
  const std::string query = QUERIES[state.range(0)];
  unsigned count = 0;
  for (auto _ : state) {
    count = search.find(query, 10).count;
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(std::to_string(count) + " matches");
}

// The same labels on a tree of 1,000,000 nodes (each node's parent drawn
// among the nodes before it), indexed in tree order as the window does.
const vornis::NodeSearch& treeSearch() {
  static const std::unique_ptr<vornis::Graph> graph = [] {
    std::unique_ptr<vornis::Graph> g(vornis::newGraph());
    std::vector<vornis::node> added;
    g->addNodes(NODES, &added);
    std::mt19937 random(11);
    std::vector<std::pair<vornis::node, vornis::node>> ends;
    ends.reserve(NODES - 1);
    for (unsigned i = 1; i < NODES; ++i) ends.emplace_back(added[random() % i], added[i]);
    g->addEdges(ends);
    auto* property = g->getProperty<vornis::StringProperty>(vornis::names::VIEW_LABEL);
    for (unsigned i = 0; i < NODES; ++i) property->setNodeValue(added[i], labels()[i]);
    return g;
  }();
  static const vornis::NodeSearch search(graph.get());
  return search;
}

// The plain scan: how many labels hold the query (as the field's count).
void SearchTree_Count(benchmark::State& state) {
  const vornis::NodeSearch& search = treeSearch();
  const std::string query = QUERIES[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(search.find(query, 10).count);
}

// What a query costs the window with the tree kept: every match in tree
// order, the ten best ranked, the counts of the root's children and of
// each level below the root.
void SearchTree_CountsAndRanking(benchmark::State& state) {
  const vornis::NodeSearch& search = treeSearch();
  const std::string query = QUERIES[state.range(0)];
  const vornis::node root = search.nodeAt(0);
  std::size_t matches = 0;
  for (auto _ : state) {
    const std::vector<unsigned> found = search.findAll(query);
    benchmark::DoNotOptimize(search.ranked(found, query, 10));
    benchmark::DoNotOptimize(search.countPerLevel(found, root));
    // The root's children are the positions right below it in tree order.
    for (unsigned p = 1; p < search.size() && search.depthAt(p) >= 1; ++p)
      if (search.depthAt(p) == 1)
        benchmark::DoNotOptimize(search.countBelow(found, search.nodeAt(p)));
    matches = found.size();
  }
  state.SetLabel(std::to_string(matches) + " matches");
}

void Build_NodeSearch(benchmark::State& state) {
  for (auto _ : state) {
    vornis::NodeSearch search(labels());
    benchmark::DoNotOptimize(&search);
  }
}

}  // namespace

BENCHMARK(Search_Baseline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Search_NodeSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Build_NodeSearch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SearchTree_Count)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTree_CountsAndRanking)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
