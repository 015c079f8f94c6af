// vornis-core against plain loops over CSR arrays, in the same run.
//
// Naming (see scripts/bench): "<Family>_<Variant>/<args>"; the baseline of a
// family is "<Family>_Baseline" with the same arguments. Tree arguments:
// 0 random recursive tree of 1,000,000 nodes with shuffled ids, 1 path of
// 200,000 nodes, 2 star of 200,000 children, 3 complete binary tree of
// depth 19 (1,048,575 nodes).
//
//   Build          graph from a parent table (addTreeFromParents)   | CSR out + in arrays
//   Build_Grouped  the same through addNodes + addEdges sorted by parent (as the importers did)
//   Build_Edges    the same through addNodes + addEdges in child order (the general bulk path)
//                  All report the heap bytes the graph holds per node ("bytesPerNode");
//                  Build_Graph and the baseline the page faults per build ("faults").
//   IsTree, Depth, DagLevel, NodeMax, TreePasses (the four together)
//                  TreeTest / algorithms / getNodeMax on the graph  | the same loops on CSR
//   SetAll         StringProperty::setAllNodeValue after 100 labels | after 1,000,000 labels
//   SetAllDouble   the same with a DoubleProperty
//   Assign         ColorProperty assignment over a 1,000-node decorator of the 1M tree
//                                                                   | over a 1,000-node root graph
//   BoundingBox    computeBoundingBox of the largest subtree below the root of the 1M tree
//   BoundingBoxTree computeBoundingBox of the whole 1M tree         | the same loop on arrays
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/DrawingTools.h>
#include <vornis/GraphDecorator.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TreeTest.h>
#include <vornis/VectorIterator.h>
#include <chrono>
#include <cmath>
#include <map>
#include "common/TreeGenerators.h"

using namespace vornis;
using namespace vornis::bench;

namespace {

const std::vector<unsigned int>& tree(int which) {
  static std::map<int, std::vector<unsigned int>> trees;
  auto it = trees.find(which);
  if (it != trees.end()) return it->second;
  std::vector<unsigned int> t;
  switch (which) {
    case 0:
      t = randomRecursiveTree(1000000);
      break;
    case 1:
      t = pathTree(200000);
      break;
    case 2:
      t = starTree(200000);
      break;
    default:
      t = completeBinaryTree(19);
      break;
  }
  return trees.emplace(which, std::move(t)).first->second;
}

const char* treeName(int which) {
  static const char* names[] = {"random 1M shuffled", "path 200k", "star 200k", "binary depth 19"};
  return names[which];
}

Graph* graphOf(int which) {
  static std::map<int, std::unique_ptr<Graph>> graphs;
  auto& g = graphs[which];
  if (!g) g = buildGraph(tree(which));
  return g.get();
}

/// The baseline's graph: CSR arrays in both directions.
struct Csr {
  std::vector<unsigned int> outStart, out, inStart, in;
  unsigned int size() const { return static_cast<unsigned int>(outStart.size() - 1); }
};

Csr buildCsr(const std::vector<unsigned int>& parents) {
  unsigned int n = static_cast<unsigned int>(parents.size());
  Csr c;
  c.outStart.assign(std::size_t(n) + 1, 0);
  c.inStart.assign(std::size_t(n) + 1, 0);
  for (unsigned int v = 0; v < n; ++v)
    if (parents[v] != node::INVALID_ID) {
      ++c.outStart[parents[v] + 1];
      ++c.inStart[v + 1];
    }
  for (unsigned int v = 0; v < n; ++v) {
    c.outStart[v + 1] += c.outStart[v];
    c.inStart[v + 1] += c.inStart[v];
  }
  c.out.resize(c.outStart[n]);
  c.in.resize(c.inStart[n]);
  std::vector<unsigned int> fill(c.outStart.begin(), c.outStart.end() - 1);
  for (unsigned int v = 0; v < n; ++v)
    if (parents[v] != node::INVALID_ID) {
      c.out[fill[parents[v]]++] = v;
      c.in[c.inStart[v]] = parents[v];
    }
  return c;
}

const Csr& csrOf(int which) {
  static std::map<int, Csr> all;
  auto it = all.find(which);
  if (it == all.end()) it = all.emplace(which, buildCsr(tree(which))).first;
  return it->second;
}

// --- The baseline passes ------------------------------------------------

bool csrIsTree(const Csr& c) {
  unsigned int n = c.size(), root = node::INVALID_ID;
  for (unsigned int v = 0; v < n; ++v) {
    unsigned int d = c.inStart[v + 1] - c.inStart[v];
    if (d > 1) return false;
    if (d == 0) {
      if (root != node::INVALID_ID) return false;
      root = v;
    }
  }
  if (root == node::INVALID_ID) return false;
  std::vector<unsigned int> queue;
  queue.reserve(n);
  queue.push_back(root);
  for (std::size_t h = 0; h < queue.size(); ++h) {
    unsigned int v = queue[h];
    for (unsigned int k = c.outStart[v]; k < c.outStart[v + 1]; ++k) queue.push_back(c.out[k]);
  }
  return queue.size() == n;
}

void csrDepth(const Csr& c, std::vector<double>& result) {
  unsigned int n = c.size();
  std::vector<unsigned int> remaining(n), depth(n, 0), queue;
  queue.reserve(n);
  for (unsigned int v = 0; v < n; ++v) {
    remaining[v] = c.outStart[v + 1] - c.outStart[v];
    if (!remaining[v]) queue.push_back(v);
  }
  for (std::size_t h = 0; h < queue.size(); ++h) {
    unsigned int v = queue[h];
    for (unsigned int k = c.inStart[v]; k < c.inStart[v + 1]; ++k) {
      unsigned int p = c.in[k];
      depth[p] = std::max(depth[p], depth[v] + 1);
      if (--remaining[p] == 0) queue.push_back(p);
    }
  }
  result.assign(depth.begin(), depth.end());
}

void csrDagLevel(const Csr& c, std::vector<double>& result) {
  unsigned int n = c.size();
  std::vector<unsigned int> remaining(n), level(n, 0), queue;
  queue.reserve(n);
  for (unsigned int v = 0; v < n; ++v) {
    remaining[v] = c.inStart[v + 1] - c.inStart[v];
    if (!remaining[v]) queue.push_back(v);
  }
  for (std::size_t h = 0; h < queue.size(); ++h) {
    unsigned int v = queue[h];
    for (unsigned int k = c.outStart[v]; k < c.outStart[v + 1]; ++k) {
      unsigned int w = c.out[k];
      level[w] = std::max(level[w], level[v] + 1);
      if (--remaining[w] == 0) queue.push_back(w);
    }
  }
  result.assign(level.begin(), level.end());
}

double arrayMax(const std::vector<double>& values) {
  double m = values.empty() ? 0 : values[0];
  for (double v : values) m = std::max(m, v);
  return m;
}

// --- Build ----------------------------------------------------------------

/// Minor page faults so far: a fresh build's cost is partly the kernel's
/// zeroing of the pages it touches first.
double pageFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

/// Heap bytes in use (glibc), for the bytes a build holds.
double heapBytes() {
  struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

void Build_Graph(benchmark::State& state) {
  const auto& parents = tree(int(state.range(0)));
  double bytes = 0, faults = pageFaults();
  for (auto _ : state) {
    double before = heapBytes();
    std::unique_ptr<Graph> g(newGraph());
    if (!g->addTreeFromParents(parents)) state.SkipWithError("parent table refused");
    benchmark::DoNotOptimize(g.get());
    bytes = heapBytes() - before;
  }
  state.counters["bytesPerNode"] = bytes / double(parents.size());
  state.counters["faults"] = (pageFaults() - faults) / double(state.iterations());
  state.SetLabel(treeName(int(state.range(0))));
}

// The importers' way before the parent-table entry point: edges sorted by
// parent (a counting sort, timed), then addNodes + addEdges.
std::unique_ptr<Graph> buildGrouped(const std::vector<unsigned int>& parents) {
  std::unique_ptr<Graph> g(newGraph());
  const std::size_t n = parents.size();
  g->addNodes(static_cast<unsigned int>(n));
  std::vector<unsigned int> first(n + 1, 0);
  for (unsigned int p : parents)
    if (p != node::INVALID_ID) ++first[std::size_t(p) + 1];
  for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
  std::vector<std::pair<node, node>> ends(first[n]);
  for (std::size_t i = 0; i < n; ++i)
    if (parents[i] != node::INVALID_ID)
      ends[first[parents[i]]++] = {node(parents[i]), node(unsigned(i))};
  g->addEdges(ends);
  return g;
}

void Build_Grouped(benchmark::State& state) {
  const auto& parents = tree(int(state.range(0)));
  double bytes = 0;
  for (auto _ : state) {
    double before = heapBytes();
    auto g = buildGrouped(parents);
    benchmark::DoNotOptimize(g.get());
    bytes = heapBytes() - before;
  }
  state.counters["bytesPerNode"] = bytes / double(parents.size());
  state.SetLabel(treeName(int(state.range(0))));
}

void Build_Edges(benchmark::State& state) {
  const auto& parents = tree(int(state.range(0)));
  double bytes = 0;
  for (auto _ : state) {
    double before = heapBytes();
    auto g = buildGraph(parents);
    benchmark::DoNotOptimize(g.get());
    bytes = heapBytes() - before;
  }
  state.counters["bytesPerNode"] = bytes / double(parents.size());
  state.SetLabel(treeName(int(state.range(0))));
}

void Build_Baseline(benchmark::State& state) {
  const auto& parents = tree(int(state.range(0)));
  double faults = pageFaults();
  for (auto _ : state) {
    Csr c = buildCsr(parents);
    benchmark::DoNotOptimize(c.out.data());
  }
  state.counters["faults"] = (pageFaults() - faults) / double(state.iterations());
  state.SetLabel(treeName(int(state.range(0))));
}

// --- Whole-tree passes ---------------------------------------------------

void IsTree_Graph(benchmark::State& state) {
  Graph* g = graphOf(int(state.range(0)));
  for (auto _ : state) {
    bool t = TreeTest::isTree(g);
    if (!t) state.SkipWithError("not a tree");
    benchmark::DoNotOptimize(t);
  }
}

void IsTree_Baseline(benchmark::State& state) {
  const Csr& c = csrOf(int(state.range(0)));
  for (auto _ : state) {
    bool t = csrIsTree(c);
    if (!t) state.SkipWithError("not a tree");
    benchmark::DoNotOptimize(t);
  }
}

void runAlgorithm(benchmark::State& state, const char* name) {
  Graph* g = graphOf(int(state.range(0)));
  DoubleProperty result(g);
  std::string err;
  for (auto _ : state)
    if (!g->applyPropertyAlgorithm(name, &result, err)) state.SkipWithError(err.c_str());
}

void Depth_Graph(benchmark::State& state) {
  runAlgorithm(state, names::DEPTH_ALGORITHM);
}
void DagLevel_Graph(benchmark::State& state) {
  runAlgorithm(state, names::DAG_LEVEL_ALGORITHM);
}

void Depth_Baseline(benchmark::State& state) {
  const Csr& c = csrOf(int(state.range(0)));
  std::vector<double> result;
  for (auto _ : state) {
    csrDepth(c, result);
    benchmark::DoNotOptimize(result.data());
  }
}

void DagLevel_Baseline(benchmark::State& state) {
  const Csr& c = csrOf(int(state.range(0)));
  std::vector<double> result;
  for (auto _ : state) {
    csrDagLevel(c, result);
    benchmark::DoNotOptimize(result.data());
  }
}

void NodeMax_Graph(benchmark::State& state) {
  Graph* g = graphOf(int(state.range(0)));
  DoubleProperty level(g);
  std::string err;
  g->applyPropertyAlgorithm(names::DAG_LEVEL_ALGORITHM, &level, err);
  for (auto _ : state) benchmark::DoNotOptimize(level.getNodeMax(g));
}

void NodeMax_Baseline(benchmark::State& state) {
  std::vector<double> level;
  csrDagLevel(csrOf(int(state.range(0))), level);
  for (auto _ : state) benchmark::DoNotOptimize(arrayMax(level));
}

void TreePasses_Graph(benchmark::State& state) {
  Graph* g = graphOf(int(state.range(0)));
  DoubleProperty depth(g), level(g);
  std::string err;
  for (auto _ : state) {
    if (!TreeTest::isTree(g)) state.SkipWithError("not a tree");
    g->applyPropertyAlgorithm(names::DEPTH_ALGORITHM, &depth, err);
    g->applyPropertyAlgorithm(names::DAG_LEVEL_ALGORITHM, &level, err);
    benchmark::DoNotOptimize(level.getNodeMax(g));
  }
}

void TreePasses_Baseline(benchmark::State& state) {
  const Csr& c = csrOf(int(state.range(0)));
  std::vector<double> depth, level;
  for (auto _ : state) {
    if (!csrIsTree(c)) state.SkipWithError("not a tree");
    csrDepth(c, depth);
    csrDagLevel(c, level);
    benchmark::DoNotOptimize(arrayMax(level));
  }
}

// --- setAllNodeValue after k values --------------------------------------

// Only the setAllNodeValue call is timed. Labels (a StringProperty, as the
// navigator clears "viewLabelPolygon") and doubles.
template <typename P, typename V>
void setAllAfter(benchmark::State& state, unsigned int k, V (*valueOf)(unsigned int)) {
  Graph* g = graphOf(0);
  P values(g);
  unsigned int n = g->numberOfNodes();
  for (auto _ : state) {
    for (unsigned int i = 0; i < k; ++i)
      values.setNodeValue(node(k == n ? i : i * 9973u % n), valueOf(i));
    auto start = std::chrono::steady_clock::now();
    values.setAllNodeValue(valueOf(0));
    auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

std::string label(unsigned int i) {
  return "n" + std::to_string(i);
}
double number(unsigned int i) {
  return i;
}

void SetAll_After100(benchmark::State& state) {
  setAllAfter<StringProperty>(state, 100, label);
}
void SetAll_Baseline(benchmark::State& state) {
  setAllAfter<StringProperty>(state, 1000000, label);
}
void SetAllDouble_After100(benchmark::State& state) {
  setAllAfter<DoubleProperty>(state, 100, number);
}
void SetAllDouble_Baseline(benchmark::State& state) {
  setAllAfter<DoubleProperty>(state, 1000000, number);
}

// --- Assignment over a decorator ------------------------------------------

/// Lists given nodes and edges of the decorated graph, nothing else.
class Listed final : public GraphDecorator {
 public:
  Listed(Graph* g, std::vector<node> n, std::vector<edge> e)
      : GraphDecorator(g), nodes(std::move(n)), edges(std::move(e)) {}
  Iterator<node>* getNodes() const override { return new VectorViewIterator<node>(nodes); }
  Iterator<edge>* getEdges() const override { return new VectorViewIterator<edge>(edges); }
  unsigned int numberOfNodes() const override { return unsigned(nodes.size()); }
  unsigned int numberOfEdges() const override { return unsigned(edges.size()); }

 private:
  std::vector<node> nodes;
  std::vector<edge> edges;
};

/// The first 1,000 nodes of the 1M tree in breadth-first order, and their edges.
void firstThousand(Graph* g, std::vector<node>& nodes, std::vector<edge>& edges) {
  nodes.push_back(g->getSource());
  for (std::size_t h = 0; h < nodes.size() && nodes.size() < 1000; ++h)
    forEach(g->getOutEdges(nodes[h]), [&](edge e) {
      if (nodes.size() < 1000) {
        nodes.push_back(g->target(e));
        edges.push_back(e);
      }
    });
}

void Assign_Decorator(benchmark::State& state) {
  Graph* g = graphOf(0);
  std::vector<node> nodes;
  std::vector<edge> edges;
  firstThousand(g, nodes, edges);
  ColorProperty source(g);
  unsigned int i = 0;
  forEach(g->getNodes(), [&](node n) { source.setNodeValue(n, Color(i++ % 256, 2, 3)); });
  forEach(g->getEdges(), [&](edge e) { source.setEdgeValue(e, Color(i++ % 256, 4, 5)); });
  Listed view(g, nodes, edges);
  ColorProperty copy(&view);
  for (auto _ : state) copy = source;
  state.counters["stored"] = double(copy.nodeStore().storedCount());
}

void Assign_Baseline(benchmark::State& state) {
  std::unique_ptr<Graph> small = buildGraph(randomRecursiveTree(1000));
  ColorProperty source(small.get()), copy(small.get());
  unsigned int i = 0;
  forEach(small->getNodes(), [&](node n) { source.setNodeValue(n, Color(i++ % 256, 2, 3)); });
  forEach(small->getEdges(), [&](edge e) { source.setEdgeValue(e, Color(i++ % 256, 4, 5)); });
  for (auto _ : state) copy = source;
}

// --- Bounding boxes -----------------------------------------------------------

struct Drawing {
  std::unique_ptr<LayoutProperty> layout;
  std::unique_ptr<SizeProperty> size;
  std::unique_ptr<DoubleProperty> rotation;
  std::vector<float> x, y, w, h, rot;  // the same values for the baseline
  std::vector<node> subtree;           // the largest subtree below the root
};

Drawing& drawing() {
  static Drawing d;
  if (d.layout) return d;
  Graph* g = graphOf(0);
  const auto& parents = tree(0);
  unsigned int n = unsigned(parents.size());
  d.layout = std::make_unique<LayoutProperty>(g);
  d.size = std::make_unique<SizeProperty>(g);
  d.rotation = std::make_unique<DoubleProperty>(g);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coord(-1000, 1000), extent(1, 10), angle(0, 360);
  for (unsigned int v = 0; v < n; ++v) {
    d.x.push_back(coord(random));
    d.y.push_back(coord(random));
    d.w.push_back(extent(random));
    d.h.push_back(extent(random));
    d.rot.push_back(v % 4 == 0 ? angle(random) : 0.f);
    d.layout->setNodeValue(node(v), Coord(d.x[v], d.y[v], 0));
    d.size->setNodeValue(node(v), Size(d.w[v], d.h[v], 0));
    d.rotation->setNodeValue(node(v), d.rot[v]);
  }
  const Csr& c = csrOf(0);
  unsigned int root = rootOf(parents), best = node::INVALID_ID, bestSize = 0;
  for (unsigned int k = c.outStart[root]; k < c.outStart[root + 1]; ++k) {
    std::vector<unsigned int> queue{c.out[k]};
    for (std::size_t i = 0; i < queue.size(); ++i)
      for (unsigned int j = c.outStart[queue[i]]; j < c.outStart[queue[i] + 1]; ++j)
        queue.push_back(c.out[j]);
    if (queue.size() > bestSize) {
      bestSize = unsigned(queue.size());
      best = c.out[k];
      d.subtree.clear();
      for (unsigned int v : queue) d.subtree.push_back(node(v));
    }
  }
  (void)best;
  return d;
}

BoundingBox arrayBox(const Drawing& d, const std::vector<node>* only) {
  BoundingBox box;
  auto add = [&](unsigned int v) {
    float hx = d.w[v] / 2, hy = d.h[v] / 2;
    if (d.rot[v] != 0) {
      double r = d.rot[v] * M_PI / 180.0;
      double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
      float x = float(hx * c + hy * s), y = float(hx * s + hy * c);
      hx = x;
      hy = y;
    }
    box.expand(Coord(d.x[v] - hx, d.y[v] - hy, 0));
    box.expand(Coord(d.x[v] + hx, d.y[v] + hy, 0));
  };
  if (only)
    for (node n : *only) add(n.id);
  else
    for (unsigned int v = 0; v < d.x.size(); ++v) add(v);
  return box;
}

void BoundingBox_Graph(benchmark::State& state) {
  Drawing& d = drawing();
  for (auto _ : state)
    benchmark::DoNotOptimize(computeBoundingBox(new VectorViewIterator<node>(d.subtree), nullptr,
                                                d.layout.get(), d.size.get(), d.rotation.get()));
  state.counters["nodes"] = double(d.subtree.size());
}

void BoundingBox_Baseline(benchmark::State& state) {
  Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(arrayBox(d, &d.subtree));
}

void BoundingBoxTree_Graph(benchmark::State& state) {
  Drawing& d = drawing();
  Graph* g = graphOf(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(computeBoundingBox(g, d.layout.get(), d.size.get(), d.rotation.get()));
}

void BoundingBoxTree_Baseline(benchmark::State& state) {
  Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(arrayBox(d, nullptr));
}

#define TREES ->DenseRange(0, 3)->Unit(benchmark::kMillisecond)
BENCHMARK(Build_Baseline) TREES;
BENCHMARK(Build_Graph) TREES;
BENCHMARK(Build_Grouped) TREES;
BENCHMARK(Build_Edges) TREES;
BENCHMARK(IsTree_Baseline) TREES;
BENCHMARK(IsTree_Graph) TREES;
BENCHMARK(Depth_Baseline) TREES;
BENCHMARK(Depth_Graph) TREES;
BENCHMARK(DagLevel_Baseline) TREES;
BENCHMARK(DagLevel_Graph) TREES;
BENCHMARK(NodeMax_Baseline) TREES;
BENCHMARK(NodeMax_Graph) TREES;
BENCHMARK(TreePasses_Baseline) TREES;
BENCHMARK(TreePasses_Graph) TREES;
BENCHMARK(SetAll_Baseline)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetAll_After100)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetAllDouble_Baseline)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetAllDouble_After100)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Assign_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Assign_Decorator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoundingBox_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundingBox_Graph)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundingBoxTree_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundingBoxTree_Graph)->Unit(benchmark::kMillisecond);

}  // namespace

// glibc moves its threshold for serving large blocks from fresh pages up
// as such blocks are freed, so whether a build's arrays come back from the
// heap without page faults depends on what ran before it; the build figures
// then swung by 2x between runs. A fixed threshold gives every build of the
// benchmarks and of their baselines fresh pages for its large arrays, as a
// first load in a process has.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
