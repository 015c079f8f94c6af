// An algorithm plugin: for each node of a tree, the number of leaves at or
// below it (1 for a leaf). On a phylogeny that is the number of tips of each
// clade, on a folder the files (and empty folders) it holds.
//
// Run it by name into a DoubleProperty of the graph:
//   graph->applyPropertyAlgorithm("Leaf Count", graph->getProperty<DoubleProperty>("leaves"),
//   error);
#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/PluginFactory.h>
#include <vornis/PluginProgress.h>
#include <vornis/TreeTest.h>
#include <vector>

namespace {

class LeafCount : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  VORNIS_PLUGIN_INFORMATION("Leaf Count", "Measure", "Vornis examples", "2026-05-01",
                            "For each node, the number of leaves at or below it.", "1.0")

  std::string resultTypename() const override { return "double"; }

  bool check(std::string& errorMessage) override {
    if (vornis::TreeTest::isTree(graph)) return true;
    errorMessage = "Leaf Count needs a rooted tree";
    return false;
  }

  bool run(std::string& errorMessage) override {
    auto* leaves = static_cast<vornis::DoubleProperty*>(result);
    // Parents before children, with an explicit stack: a path of a million
    // nodes is as deep as it is long.
    struct Visit {
      vornis::node n, parent;
    };
    std::vector<Visit> order, stack{{graph->getSource(), vornis::node()}};
    order.reserve(graph->numberOfNodes());
    while (!stack.empty()) {
      const Visit visit = stack.back();
      stack.pop_back();
      order.push_back(visit);
      vornis::forEach(graph->getOutNodes(visit.n), [&](vornis::node child) {
        stack.push_back({child, visit.n});
      });
    }
    // Children before parents: each node adds its count to its parent's.
    leaves->setAllNodeValue(0);
    for (std::size_t i = order.size(); i-- > 0;) {
      const Visit& visit = order[i];
      if (graph->outdeg(visit.n) == 0) leaves->setNodeValue(visit.n, 1);
      if (visit.parent.isValid())
        leaves->setNodeValue(visit.parent,
                             leaves->getNodeValue(visit.parent) + leaves->getNodeValue(visit.n));
      if (pluginProgress && i % PROGRESS_STEP == 0 &&
          pluginProgress->progress(order.size() - i, order.size()) !=
              vornis::ProgressState::CONTINUE) {
        errorMessage = "Leaf Count was cancelled";
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t PROGRESS_STEP = 1 << 16;
};

}  // namespace

VORNIS_REGISTER_PLUGIN(LeafCount)
