/*
 * Sweeps breadth-first from the selected nodes and marks in a result property what lies within a
 * given number of steps. check() reads the parameters into the fields that run() uses, so run()
 * needs a successful check() on the same object first. Nodes and edges are gathered in vectors and
 * written to the result at the end.
 */
#include <vornis/Algorithm.h>
#include <vornis/BooleanProperty.h>
#include <vornis/DataSet.h>
#include <vornis/Names.h>
#include <vornis/PluginFactory.h>
#include "BuiltinAlgorithms.h"
#include "GraphAccess.h"

namespace vornis {

FactoryInterface* depthFactory();
FactoryInterface* dagLevelFactory();

namespace {

/// Selects every node within "distance" steps of a node selected in
/// "startingnodes" (following out-edges for "direction" 0, in-edges for 1,
/// both for 2) and every edge crossed on such a path; nothing else.
class ReachableSubGraph final : public Algorithm {
 public:
  using Algorithm::Algorithm;
  VORNIS_PLUGIN_INFORMATION(names::REACHABLE_SUB_GRAPH_ALGORITHM, "Selection", "Vornis developers",
                            "2026",
                            "Selects the nodes and edges within a distance of the selected nodes.",
                            "1.0")
  std::string resultTypename() const override { return "bool"; }

  bool check(std::string& errorMessage) override {
    if (!dataSet)
      return fail(errorMessage,
                  "needs the parameters \"distance\", \"direction\" "
                  "and \"startingnodes\"");
    if (!dataSet->get(names::DISTANCE_PARAMETER, distance))
      return fail(errorMessage, dataSet->exists(names::DISTANCE_PARAMETER)
                                    ? "needs \"distance\" as an unsigned int"
                                    : "needs the parameter \"distance\"");
    if (!dataSet->get(names::DIRECTION_PARAMETER, direction))
      return fail(errorMessage, dataSet->exists(names::DIRECTION_PARAMETER)
                                    ? "needs \"direction\" as an int"
                                    : "needs the parameter \"direction\"");
    // run() only compares with 0 and 1, so without this test a value such as 5 would act like 2.
    if (direction < 0 || direction > 2)
      return fail(errorMessage, "needs \"direction\" 0 (out-edges), 1 (in-edges) or 2 (both)");
    if (!dataSet->get(names::STARTING_NODES_PARAMETER, startingNodes))
      return fail(errorMessage, dataSet->exists(names::STARTING_NODES_PARAMETER)
                                    ? "needs \"startingnodes\" as a BooleanProperty*"
                                    : "needs the parameter \"startingnodes\"");
    if (!startingNodes) return fail(errorMessage, "needs a non-null \"startingnodes\"");
    return true;
  }

  bool run(std::string&) override {
    constexpr unsigned int FAR = 0xffffffffu;
    GraphAccess g(graph);
    std::vector<unsigned int> steps(g.size(), FAR), queue;
    for (unsigned int i = 0; i < g.size(); ++i)
      if (g.has(i) && startingNodes->getNodeValue(g.toNode(i))) {
        steps[i] = 0;
        queue.push_back(i);
      }
    std::vector<edge> crossed;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      // A copy, since the push_back in visit may move the queue's storage.
      unsigned int v = queue[head];
      // A node at the limit is kept but not expanded. With distance 1 from node 1 and edges 1-2,
      // 1-3 and 2-3, the edge 2-3 stays unselected although both its ends are reached. Distance 0
      // selects the starting nodes alone.
      if (steps[v] >= distance) continue;
      auto visit = [&](unsigned int e, unsigned int w) {
        // Recorded even when w was met before. With direction 2 an edge can be listed from both
        // its ends, each time to be set to true.
        crossed.push_back(edge(e));
        if (steps[w] == FAR) {
          steps[w] = steps[v] + 1;
          queue.push_back(w);
        }
      };
      if (direction != 1) g.forOut(v, visit);
      if (direction != 0) g.forIn(v, visit);
    }
    std::vector<node> reached;
    reached.reserve(queue.size());
    for (unsigned int i : queue) reached.push_back(g.toNode(i));
    auto* selection = static_cast<BooleanProperty*>(result);
    // Clearing comes after the sweep, so the result may be the very property that gave the
    // starting nodes: its values have been read by now.
    selection->setAllNodeValue(false);
    selection->setAllEdgeValue(false);
    selection->setNodeValues(reached, std::vector<bool>(reached.size(), true));
    selection->setEdgeValues(crossed, std::vector<bool>(crossed.size(), true));
    return true;
  }

 private:
  bool fail(std::string& errorMessage, const std::string& what) const {
    errorMessage = "The algorithm \"" + name() + "\" " + what;
    return false;
  }

  unsigned int distance = 0;
  int direction = 0;
  BooleanProperty* startingNodes = nullptr;
};

}  // namespace

std::vector<FactoryInterface*> builtinAlgorithmFactories() {
  // Built on the first call and kept until the program ends; later calls return the same pointer,
  // which the caller must not delete.
  static PluginFactory<ReachableSubGraph> reachable;
  return {depthFactory(), dagLevelFactory(), &reachable};
}

}  // namespace vornis
