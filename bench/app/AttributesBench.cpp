// What showing a tree's attributes costs on the 1,000,000-node random
// recursive tree (ids shuffled), against its tidy layout in the same run
// (Attributes_Baseline: what the view does once per tree anyway):
//   Totals       the subtree totals computed afresh (descendant counts and
//                one summed property), as after any change of the tree;
//   Counts       the descendant counts alone;
//   ColourNumber NodeColoring by a number over six decades (log scale),
//                viewColor filled for every node;
//   ColourText   NodeColoring by a text of 40 values (top ten, "other");
//   SortNumber   ChildSorting by a number, alternating ascending and
//                descending so that every iteration reorders the lists;
//   SortName     ChildSorting by label (collated, numbers by value);
//   Restore      ChildOrder::restore after a sort (the sort not timed).
#include <benchmark/benchmark.h>
#include <vornis/ChildOrder.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/SubtreeTotals.h>
#include <vornis/TidyTreeLayout.h>
#include <cmath>
#include <random>

#include "ChildSorting.h"
#include "NodeColoring.h"
#include "TreeAttributes.h"
#include "TreeIndex.h"
#include "common/TreeGenerators.h"

using namespace vornis;

namespace {

struct Tree {
  std::unique_ptr<Graph> graph;
  std::unique_ptr<TreeIndex> index;
  std::unique_ptr<TreeAttributes> attributes;
};

Tree& tree() {
  static Tree t = [] {
    Tree made;
    made.graph = bench::buildGraph(bench::randomRecursiveTree(1000000));
    Graph* g = made.graph.get();
    auto* size = g->getProperty<DoubleProperty>("size");
    auto* type = g->getProperty<StringProperty>("type");
    auto* label = g->getProperty<StringProperty>(names::VIEW_LABEL);
    g->getProperty<ColorProperty>(names::VIEW_COLOR);
    std::mt19937 random(11);
    std::vector<node> nodes;
    std::vector<double> sizes;
    forEach(g->getNodes(), [&](node n) {
      nodes.push_back(n);
      sizes.push_back(std::floor(std::pow(10.0, double(random() % 6000) / 1000.0)));
    });
    size->setNodeValues(nodes, sizes);
    for (node n : nodes) {
      type->setNodeValue(n, "type" + std::to_string(random() % 40));
      label->setNodeValue(n, "file" + std::to_string(random() % 5000) + ".dat");
    }
    made.index = std::make_unique<TreeIndex>(g);
    made.attributes = std::make_unique<TreeAttributes>(
        g,
        std::vector<TreeAttribute>{{"size", AttributeType::NUMBER, false},
                                   {"type", AttributeType::STRING, false}},
        "", made.index->totals());
    return made;
  }();
  return t;
}

void Attributes_Baseline(benchmark::State& state) {
  const Graph* g = tree().graph.get();
  for (auto _ : state) {
    TidyTreeLayout layout;
    layout.setGraph(g);
    layout.compute();
    benchmark::DoNotOptimize(layout.right());
  }
}

void Attributes_Totals(benchmark::State& state) {
  const Graph* g = tree().graph.get();
  const auto* size = dynamic_cast<const DoubleProperty*>(g->getProperty("size"));
  const node root = g->getSource();
  for (auto _ : state) {
    SubtreeTotals totals(g);
    totals.addSummed(size);
    benchmark::DoNotOptimize(totals.sum(root, size));
    benchmark::DoNotOptimize(totals.descendants(root));
  }
}

void Attributes_Counts(benchmark::State& state) {
  const Graph* g = tree().graph.get();
  const node root = g->getSource();
  for (auto _ : state) {
    SubtreeTotals totals(g);
    benchmark::DoNotOptimize(totals.descendants(root));
  }
}

void colourBy(benchmark::State& state, const char* name) {
  Tree& t = tree();
  for (auto _ : state) {
    NodeColoring coloring;
    std::string error;
    if (!coloring.apply(t.graph.get(), *t.attributes, name, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(coloring.legend().title.size());
  }
}

void Attributes_ColourNumber(benchmark::State& state) {
  colourBy(state, "size");
}

void Attributes_ColourText(benchmark::State& state) {
  colourBy(state, "type");
}

void Attributes_SortNumber(benchmark::State& state) {
  Tree& t = tree();
  bool descending = false;
  for (auto _ : state) {
    std::string error;
    descending = !descending;
    if (!ChildSorting::apply(t.graph.get(), *t.index, *t.attributes, descending ? "-size" : "size",
                             error))
      state.SkipWithError(error.c_str());
  }
  ChildOrder::restore(t.graph.get());
}

void Attributes_SortName(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    std::string error;
    ChildSorting::apply(t.graph.get(), *t.index, *t.attributes, "name", error);
    state.PauseTiming();
    ChildOrder::restore(t.graph.get());
    state.ResumeTiming();
  }
}

void Attributes_Restore(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    ChildSorting::apply(t.graph.get(), *t.index, *t.attributes, "-size", error);
    state.ResumeTiming();
    ChildOrder::restore(t.graph.get());
  }
}

}  // namespace

BENCHMARK(Attributes_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_Totals)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_Counts)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_ColourNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_ColourText)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_SortNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_SortName)->Unit(benchmark::kMillisecond);
BENCHMARK(Attributes_Restore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
