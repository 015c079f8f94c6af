#include "TreeAssembly.h"

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <memory>
#include <utility>

namespace vornis {

namespace {

// Adds the nodes and edges; returns the nodes in entry order. The edges go
// in grouped by parent (children in entry order within a group): appending
// them parent by parent keeps the graph's adjacency writes local, which is
// a third faster on a million nodes in random order than child order.
std::vector<node> addStructure(Graph* graph, const std::vector<unsigned>& parents) {
  const std::size_t count = parents.size();
  std::vector<node> nodes;
  nodes.reserve(count);
  graph->addNodes(static_cast<unsigned>(count), &nodes);
  // A counting sort by parent: first[p] is where p's edges start.
  std::vector<unsigned> first(count + 1, 0);
  std::size_t edgeCount = 0;
  for (unsigned parent : parents) {
    if (parent == TreeAssembly::NO_PARENT) continue;
    ++first[parent + 1];
    ++edgeCount;
  }
  for (std::size_t i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<std::pair<node, node>> ends(edgeCount);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned parent = parents[i];
    if (parent != TreeAssembly::NO_PARENT) ends[first[parent]++] = {nodes[parent], nodes[i]};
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
