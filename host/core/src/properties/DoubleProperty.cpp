#include <vornis/DoubleProperty.h>

#include <algorithm>
#include "../graph/RootGraph.h"

namespace vornis {

namespace {

// Folds the node values of graph with pick (std::max or std::min). Over a
// root graph it reads the value store directly, in id order; any other
// graph is enumerated through its own queries.
template <typename Pick>
double foldNodes(const DoubleProperty& p, const Graph* graph, Pick pick) {
  const ValueStore<double>& store = p.nodeStore();
  bool any = false;
  double result = store.getDefault();
  auto take = [&](double v) {
    result = any ? pick(result, v) : v;
    any = true;
  };
  if (const auto* root = dynamic_cast<const RootGraph*>(graph)) {
    unsigned int bound = root->nodeIdBound();
    const Slot<double>* dense = store.denseData();
    unsigned int denseBound = dense ? static_cast<unsigned int>(store.denseSize()) : 0;
    denseBound = std::min(denseBound, bound);
    bool gaps = root->numberOfNodes() != bound;
    for (unsigned int id = 0; id < denseBound; ++id)
      if (!gaps || root->alive(id)) take(dense[id].value);
    for (unsigned int id = denseBound; id < bound; ++id)
      if (!gaps || root->alive(id)) take(store.get(id));
    return result;
  }
  Iterator<node>* nodes = graph->getNodes();
  while (nodes->hasNext()) take(store.get(nodes->next().id));
  delete nodes;
  return result;
}

}  // namespace

double DoubleProperty::getNodeMax(const Graph* g) const {
  if (!g) g = graph;
  if (!g) return getNodeDefaultValue();
  return foldNodes(*this, g, [](double a, double b) { return std::max(a, b); });
}

double DoubleProperty::getNodeMin(const Graph* g) const {
  if (!g) g = graph;
  if (!g) return getNodeDefaultValue();
  return foldNodes(*this, g, [](double a, double b) { return std::min(a, b); });
}

}  // namespace vornis
