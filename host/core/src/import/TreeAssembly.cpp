#include "TreeAssembly.h"

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <memory>
#include <utility>

namespace vornis {

namespace {

// Adds the nodes and edges; returns the nodes in entry order.
std::vector<node> addStructure(Graph* graph, const std::vector<unsigned>& parents) {
  std::vector<node> nodes;
  nodes.reserve(parents.size());
  graph->addNodes(static_cast<unsigned>(parents.size()), &nodes);
  std::vector<std::pair<node, node>> ends;
  ends.reserve(parents.empty() ? 0 : parents.size() - 1);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (parents[i] != TreeAssembly::NO_PARENT) ends.emplace_back(nodes[parents[i]], nodes[i]);
  }
  graph->addEdges(ends);
  return nodes;
}

template <typename Labels>
void setLabels(Graph* graph, const std::vector<node>& nodes, const Labels& labels) {
  StringProperty* viewLabel = graph->getProperty<StringProperty>("viewLabel");
  std::string value;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (labels[i].empty()) continue;  // the default value already
    value.assign(labels[i].data(), labels[i].size());
    viewLabel->setNodeValue(nodes[i], value);
  }
}

}  // namespace

Graph* assembleTree(const TreeAssembly& tree) {
  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes = addStructure(graph.get(), tree.parents);
  setLabels(graph.get(), nodes, tree.labels);
  if (!tree.valueName.empty()) {
    DoubleProperty* values = graph->getProperty<DoubleProperty>(tree.valueName);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (tree.values[i] != 0.0) values->setNodeValue(nodes[i], tree.values[i]);
    }
  }
  return graph.release();
}

Graph* assembleTree(const std::vector<unsigned>& parents,
                    const std::vector<std::string_view>& labels) {
  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes = addStructure(graph.get(), parents);
  setLabels(graph.get(), nodes, labels);
  return graph.release();
}

}  // namespace vornis
