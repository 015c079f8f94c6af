#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/FactoryInterface.h>
#include <algorithm>
#include "GraphAccess.h"

namespace vornis {

// Both measures run Kahn's topological sweep with an explicit queue: from
// the leaves up for "Depth", from the sources down for "Dag Level". A node
// on or behind a cycle is never reached, which is how a cycle is detected.

namespace {

bool writeLevels(const GraphAccess& g, const std::vector<unsigned int>& levels,
                 PropertyInterface* result) {
  std::vector<node> nodes;
  std::vector<double> values;
  g.collect(levels, nodes, values);
  static_cast<DoubleProperty*>(result)->setNodeValues(nodes, values);
  return true;
}

class LevelAlgorithm : public Algorithm {
 public:
  using Algorithm::Algorithm;
  std::string resultTypename() const override { return "double"; }
  std::string group() const override { return "Measure"; }

 protected:
  bool cycleError(std::string& errorMessage) const {
    errorMessage = "The algorithm \"" + name() + "\" needs an acyclic graph";
    return false;
  }
};

class DepthAlgorithm final : public LevelAlgorithm {
 public:
  using LevelAlgorithm::LevelAlgorithm;
  std::string name() const override { return "Depth"; }
  std::string info() const override {
    return "For each node, the number of edges on the longest path from it down to a leaf.";
  }
  bool run(std::string& errorMessage) override {
    GraphAccess g(graph);
    std::vector<unsigned int> remaining(g.size(), 0), depth(g.size(), 0), queue;
    queue.reserve(g.nodeCount());
    for (unsigned int i = 0; i < g.size(); ++i) {
      if (!g.has(i)) continue;
      remaining[i] = g.outdeg(i);
      if (remaining[i] == 0) queue.push_back(i);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
      unsigned int v = queue[head];
      unsigned int up = depth[v] + 1;
      g.forIn(v, [&](unsigned int, unsigned int parent) {
        depth[parent] = std::max(depth[parent], up);
        if (--remaining[parent] == 0) queue.push_back(parent);
      });
    }
    if (queue.size() != g.nodeCount()) return cycleError(errorMessage);
    return writeLevels(g, depth, result);
  }
};

class DagLevelAlgorithm final : public LevelAlgorithm {
 public:
  using LevelAlgorithm::LevelAlgorithm;
  std::string name() const override { return "Dag Level"; }
  std::string info() const override {
    return "0 for a node without in-edges, otherwise one more than the largest level of its "
           "parents; on a tree, the distance from the root.";
  }
  bool run(std::string& errorMessage) override {
    GraphAccess g(graph);
    std::vector<unsigned int> remaining(g.size(), 0), level(g.size(), 0), queue;
    queue.reserve(g.nodeCount());
    for (unsigned int i = 0; i < g.size(); ++i) {
      if (!g.has(i)) continue;
      remaining[i] = g.indeg(i);
      if (remaining[i] == 0) queue.push_back(i);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
      unsigned int v = queue[head];
      unsigned int down = level[v] + 1;
      g.forOut(v, [&](unsigned int, unsigned int child) {
        level[child] = std::max(level[child], down);
        if (--remaining[child] == 0) queue.push_back(child);
      });
    }
    if (queue.size() != g.nodeCount()) return cycleError(errorMessage);
    return writeLevels(g, level, result);
  }
};

template <typename A>
class BuiltinFactory final : public FactoryInterface {
 public:
  Plugin* createPluginObject(PluginContext* context) override { return new A(context); }
};

}  // namespace

FactoryInterface* depthFactory() {
  static BuiltinFactory<DepthAlgorithm> factory;
  return &factory;
}

FactoryInterface* dagLevelFactory() {
  static BuiltinFactory<DagLevelAlgorithm> factory;
  return &factory;
}

}  // namespace vornis
