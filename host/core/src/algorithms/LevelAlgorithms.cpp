#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/PluginFactory.h>
#include <vornis/TreeShape.h>
#include "GraphAccess.h"
#include "LevelSweep.h"

namespace vornis {

// Both measures are the longest-path levels of LevelSweep (Kahn's
// topological sweep): from the leaves up for "Depth", from the sources
// down for "Dag Level". A node on or behind a cycle is never placed, which
// is how a cycle is detected. On a tree they are each node's height and
// level, which a kept shape gives without a sweep.

namespace {

class LevelAlgorithm : public Algorithm {
 public:
  using Algorithm::Algorithm;
  std::string resultTypename() const override { return "double"; }

 protected:
  bool runSweep(LevelSweep::Direction direction, std::string& errorMessage) {
    auto* values = static_cast<DoubleProperty*>(result);
    if (const std::shared_ptr<const TreeShape> shape = graph->keptShape();
        shape && shape->isTree()) {
      writeFromShape(*shape, direction == LevelSweep::Direction::UP, *values);
      return true;
    }
    GraphAccess g(graph);
    const LevelSweep sweep(g, direction, LevelSweep::Rule::ALL_MET);
    if (sweep.order.size() != g.nodeCount()) {
      errorMessage = "The algorithm \"" + name() + "\" needs an acyclic graph";
      return false;
    }
    std::vector<node> nodes;
    std::vector<double> levels;
    g.collect(sweep.level, nodes, levels);
    values->setNodeValues(nodes, levels);
    return true;
  }

 private:
  // A root graph's values go in as one store by id; a sub-graph's are
  // written node by node, so that the root's other nodes keep theirs.
  void writeFromShape(const TreeShape& shape, bool heights, DoubleProperty& values) {
    const double defaultValue = values.getNodeDefaultValue();
    if (graph->getRoot() == graph) {
      values.adoptNodeValues(heights ? shape.heightValues(defaultValue)
                                     : shape.levelValues(defaultValue));
      return;
    }
    std::vector<node> nodes;
    std::vector<double> levels;
    nodes.reserve(graph->numberOfNodes());
    levels.reserve(graph->numberOfNodes());
    forEach(graph->getNodes(), [&](node n) {
      nodes.push_back(n);
      levels.push_back(heights ? shape.heightOf(n) : shape.levelOf(n));
    });
    values.setNodeValues(nodes, levels);
  }
};

class DepthAlgorithm final : public LevelAlgorithm {
 public:
  using LevelAlgorithm::LevelAlgorithm;
  VORNIS_PLUGIN_INFORMATION(
      names::DEPTH_ALGORITHM, "Measure", "Vornis developers", "2026",
      "For each node, the number of edges on the longest path from it down to a leaf.", "1.0")
  bool run(std::string& errorMessage) override {
    return runSweep(LevelSweep::Direction::UP, errorMessage);
  }
};

class DagLevelAlgorithm final : public LevelAlgorithm {
 public:
  using LevelAlgorithm::LevelAlgorithm;
  VORNIS_PLUGIN_INFORMATION(names::DAG_LEVEL_ALGORITHM, "Measure", "Vornis developers", "2026",
                            "0 for a node without in-edges, otherwise one more than the largest "
                            "level of its parents; on a tree, the distance from the root.",
                            "1.0")
  bool run(std::string& errorMessage) override {
    return runSweep(LevelSweep::Direction::DOWN, errorMessage);
  }
};

}  // namespace

FactoryInterface* depthFactory() {
  static PluginFactory<DepthAlgorithm> factory;
  return &factory;
}

FactoryInterface* dagLevelFactory() {
  static PluginFactory<DagLevelAlgorithm> factory;
  return &factory;
}

}  // namespace vornis
