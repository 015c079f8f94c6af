// The tidy-tree layout and the level count on the 1,000,000-node random
// recursive tree (ids shuffled) and a 200,000-child star. Baselines, in the
// same run: the layout of the bare parent table, and a breadth-first level
// count over plain CSR arrays. The variants read the graph: through core's
// compressed arrays (what the view and the viewer use), and through the
// graph's iterators into copied arrays (what the view used to do).
#include <benchmark/benchmark.h>
#include <vornis/Graph.h>
#include <vornis/GraphLevels.h>
#include <vornis/TidyTreeLayout.h>
#include <map>

#include "common/TreeGenerators.h"

using namespace vornis;

namespace {

// Times a tree layout and a depth count over several representations of the same input. The
// benchmark functions fetch their input by name from tree(), which builds the parent table and its
// graph on the first request and hands out the same pair afterwards. That call comes before the
// timed loop, so generating the input is not measured. main pairs every function with both inputs
// and runs them all in one process.
struct Tree {
  std::vector<unsigned int> parents;
  std::unique_ptr<Graph> graph;
};

// An entry with a null graph has not been built yet. References into a std::map survive later
// insertions, so a caller may keep the result while other trees are added.
Tree& tree(const std::string& name) {
  static std::map<std::string, Tree> trees;
  Tree& t = trees[name];
  if (!t.graph) {
    t.parents = name == "star_200k" ? bench::starTree(200000) : bench::randomRecursiveTree(1000000);
    t.graph = bench::buildGraph(t.parents);
  }
  return t;
}

void Layout_Baseline(benchmark::State& state, const std::string& name) {
  const Tree& t = tree(name);
  for (auto _ : state) {
    // A new layout object per iteration, so loading the input and allocating are timed too.
    TidyTreeLayout layout;
    layout.setParents(t.parents);
    layout.compute();
    benchmark::DoNotOptimize(layout.right());
  }
}

void Layout_GraphAccess(benchmark::State& state, const std::string& name) {
  const Tree& t = tree(name);
  for (auto _ : state) {
    TidyTreeLayout layout;
    layout.setGraph(t.graph.get());
    layout.compute();
    benchmark::DoNotOptimize(layout.right());
  }
}

// Nodes in node order, their out-neighbours through the iterators, as child
// lists over local indices.
void Layout_IteratorCopy(benchmark::State& state, const std::string& name) {
  const Graph* g = tree(name).graph.get();
  for (auto _ : state) {
    std::vector<node> nodes;
    forEach(g->getNodes(), [&](node n) { nodes.push_back(n); });
    std::vector<uint32_t> local(nodes.size() + 1, node::INVALID_ID);
    for (uint32_t i = 0; i < nodes.size(); ++i) local[nodes[i].id] = i;
    std::vector<uint32_t> offsets{0}, targets, roots;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
      forEach(g->getOutNodes(nodes[i]), [&](node c) { targets.push_back(local[c.id]); });
      offsets.push_back(static_cast<uint32_t>(targets.size()));
      if (g->indeg(nodes[i]) == 0) roots.push_back(i);
    }
    TidyTreeLayout layout;
    layout.setChildren(offsets, targets, roots);
    layout.compute();
    benchmark::DoNotOptimize(layout.right());
  }
}

void Levels_Baseline(benchmark::State& state, const std::string& name) {
  const std::vector<unsigned int>& parents = tree(name).parents;
  const unsigned int n = static_cast<unsigned int>(parents.size());
  std::vector<unsigned int> offsets(n + 1, 0), targets(n);
  for (unsigned int v = 0; v < n; ++v)
    if (parents[v] != node::INVALID_ID) ++offsets[parents[v] + 1];
  for (unsigned int v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
  std::vector<unsigned int> fill(offsets.begin(), offsets.end() - 1);
  for (unsigned int v = 0; v < n; ++v)
    if (parents[v] != node::INVALID_ID) targets[fill[parents[v]]++] = v;
  const unsigned int root = bench::rootOf(parents);
  for (auto _ : state) {
    std::vector<unsigned int> level(n, 0), queue{root};
    queue.reserve(n);
    unsigned int deepest = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const unsigned int v = queue[head];
      deepest = std::max(deepest, level[v]);
      for (unsigned int k = offsets[v]; k < offsets[v + 1]; ++k) {
        level[targets[k]] = level[v] + 1;
        queue.push_back(targets[k]);
      }
    }
    benchmark::DoNotOptimize(deepest);
  }
}

void Levels_GraphLevels(benchmark::State& state, const std::string& name) {
  const Graph* g = tree(name).graph.get();
  for (auto _ : state) benchmark::DoNotOptimize(GraphLevels::numberOfLevels(g));
}

// The viewer's former count: from the first source through getOutNodes.
void Levels_Iterators(benchmark::State& state, const std::string& name) {
  const Graph* g = tree(name).graph.get();
  for (auto _ : state) {
    std::vector<unsigned int> depth(g->numberOfNodes(), 0);
    std::vector<node> queue{g->getSource()};
    depth[queue[0].id] = 1;
    unsigned int deepest = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const unsigned int next = depth[queue[head].id] + 1;
      forEach(g->getOutNodes(queue[head]), [&](node c) {
        // Zero means not reached yet, which is why the source starts at 1. The return skips just
        // this child.
        if (depth[c.id]) return;
        depth[c.id] = next;
        deepest = std::max(deepest, next);
        queue.push_back(c);
      });
    }
    benchmark::DoNotOptimize(deepest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const char* name : {"rrt_1m", "star_200k"}) {
    const std::string n = name;
    // Deduction turns the labels into const char* and the functions share one signature, so the
    // pairs have one type, as the list requires.
    for (auto [label, f] : {std::pair{"Layout_Baseline/", Layout_Baseline},
                            std::pair{"Layout_GraphAccess/", Layout_GraphAccess},
                            std::pair{"Layout_IteratorCopy/", Layout_IteratorCopy},
                            std::pair{"Levels_Baseline/", Levels_Baseline},
                            std::pair{"Levels_GraphLevels/", Levels_GraphLevels},
                            std::pair{"Levels_Iterators/", Levels_Iterators}})
      benchmark::RegisterBenchmark((label + n).c_str(), f, n)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
