// Phylogeny formats on one 1,000,000-node tree (the random recursive tree
// of the importer benchmark, branch lengths on every node), each against
// reading the same tree as plain Newick in the same run:
// - phyloXML through libxml2's streaming reader (about 4x the bytes);
// - NEXUS whose tree names its tips by TRANSLATE tokens;
// - naming the unnamed inner nodes by their clades (CladeNames) after a
//   Newick import whose inner nodes carry no labels.
#include <benchmark/benchmark.h>

#include <vornis/Graph.h>
#include <vornis/internal/CladeNames.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchTrees.h"

using namespace vornis;

namespace {

constexpr unsigned NODES = 1000000;
const std::string DATA = VORNIS_BENCH_DATA;
const std::string NEWICK = DATA + "/phylo-1m.nwk";
const std::string UNNAMED = DATA + "/phylo-1m-unnamed.nwk";
const std::string PHYLOXML = DATA + "/phylo-1m.xml";
const std::string NEXUS = DATA + "/phylo-1m.nex";

// The tree as each format writes it, in one walk with an explicit stack.
struct Writer {
  std::vector<unsigned> first, children;
  explicit Writer(const std::vector<unsigned>& parents) {
    const unsigned count = static_cast<unsigned>(parents.size());
    first.assign(count + 1, 0);
    children.resize(count - 1);
    for (unsigned i = 1; i < count; ++i) ++first[parents[i] + 1];
    for (unsigned i = 0; i < count; ++i) first[i + 1] += first[i];
    std::vector<unsigned> fill(first.begin(), first.end() - 1);
    for (unsigned i = 1; i < count; ++i) children[fill[parents[i]]++] = i;
    numberTips();
  }
  bool leaf(unsigned n) const { return first[n + 1] == first[n]; }
  // The tips numbered 1, 2, ... in node order, as programs write TRANSLATE.
  std::vector<unsigned> token;
  void numberTips() {
    token.assign(first.size(), 0);
    unsigned next = 0;
    for (unsigned n = 0; n + 1 < first.size(); ++n)
      if (leaf(n)) token[n] = ++next;
  }
  static double length(unsigned n) { return 0.1 + (n % 99) / 10.0; }

  // open(n) before a node's children, close(n) after them.
  template <typename Open, typename Close>
  void walk(Open open, Close close) const {
    std::vector<std::pair<unsigned, unsigned>> stack{{0, first[0]}};
    open(0);
    while (!stack.empty()) {
      auto& [n, next] = stack.back();
      if (next < first[n + 1]) {
        const unsigned child = children[next++];
        open(child);
        stack.emplace_back(child, first[child]);
        continue;
      }
      const unsigned done = n;
      stack.pop_back();
      close(done);
    }
  }

  // Newick; tips named "n<i>" or by their number + 1 (a TRANSLATE token);
  // inner nodes named "n<i>" or not at all.
  std::string newick(bool tokens, bool innerNames) const {
    std::string text;
    char tail[48];
    walk(
        [&](unsigned n) {
          if (!leaf(n)) text += '(';
        },
        [&](unsigned n) {
          if (!leaf(n)) {
            if (text.back() == ',') text.pop_back();
            text += ')';
          }
          if (leaf(n) && tokens)
            std::snprintf(tail, sizeof tail, "%u:%.1f,", token[n], length(n));
          else if (leaf(n) || innerNames)
            std::snprintf(tail, sizeof tail, "n%u:%.1f,", n, length(n));
          else
            std::snprintf(tail, sizeof tail, ":%.1f,", length(n));
          text += tail;
        });
    text.pop_back();
    return text + ";\n";
  }

  std::string phyloXml() const {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<phyloxml "
        "xmlns=\"http://www.phyloxml.org\"><phylogeny rooted=\"true\">\n";
    char element[96];
    walk(
        [&](unsigned n) {
          std::snprintf(element, sizeof element,
                        "<clade><name>n%u</name><branch_length>%.1f</branch_length>", n, length(n));
          text += element;
        },
        [&](unsigned) { text += "</clade>\n"; });
    return text + "</phylogeny></phyloxml>\n";
  }

  std::string nexus() const {
    std::string text = "#NEXUS\nBEGIN TREES;\n  TRANSLATE\n";
    char entry[48];
    bool any = false;
    for (unsigned n = 0; n + 1 < first.size(); ++n)
      if (leaf(n)) {
        std::snprintf(entry, sizeof entry, "%s    %u n%u", any ? ",\n" : "", token[n], n);
        text += entry;
        any = true;
      }
    return text + "\n  ;\n  TREE tree1 = [&R] " + newick(true, true) + "END;\n";
  }
};

void generateFiles() {
  std::string command = "mkdir -p '" + DATA + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot create %s\n", DATA.c_str());
  const Writer writer(bench::randomRecursiveParents(NODES));
  bench::writeFile(NEWICK, writer.newick(false, true));
  bench::writeFile(UNNAMED, writer.newick(false, false));
  bench::writeFile(PHYLOXML, writer.phyloXml());
  bench::writeFile(NEXUS, writer.nexus());
}

void importFile(benchmark::State& state, const std::string& path, bool nameClades) {
  for (auto _ : state) {
    ImportResult result = importTree(path);
    std::unique_ptr<Graph> graph(result.graph);
    if (!result.ok() || graph->numberOfNodes() != NODES) {
      state.SkipWithError(result.error.empty() ? "wrong node count" : result.error.c_str());
      return;
    }
    if (nameClades) state.counters["named"] = CladeNames::apply(graph.get(), true);
  }
  state.counters["nodes"] = NODES;
}

BENCHMARK_CAPTURE(importFile, newick_baseline, NEWICK, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importFile, phyloxml, PHYLOXML, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importFile, nexus_translate, NEXUS, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importFile, newick_unnamed_baseline, UNNAMED, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importFile, newick_unnamed_with_clade_names, UNNAMED, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  generateFiles();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
