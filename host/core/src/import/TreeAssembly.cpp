#include "TreeAssembly.h"

#include "ImportFailure.h"

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <memory>
#include <string>
#include <utility>

namespace vornis {

namespace {

// Adds the nodes and edges; returns the nodes in entry order. The edges go
// in grouped by parent (children in entry order within a group), through the
// graph's bulk build from a parent table.
std::vector<node> addStructure(Graph* graph, const std::vector<unsigned>& parents) {
  // The importers resolve every parent to an entry: a refused table is one
  // the graph cannot hold, reported as the import's error.
  std::vector<node> nodes;
  if (!graph->addTreeFromParents(parents, &nodes))
    throw ImportFailure("the tree is larger than a graph can hold (" +
                        std::to_string(parents.size()) + " entries)");
  return nodes;
}

// Puts the labels in "viewLabel". A fresh graph numbers its nodes from 0
// in entry order, so the store indexed by entry is indexed by node id.
void setLabels(Graph* graph, const std::vector<node>& nodes, ValueStore<std::string>&& labels) {
  StringProperty* viewLabel = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  bool byEntry = true;
  for (std::size_t i = 0; i < nodes.size() && byEntry; ++i) byEntry = nodes[i].id == i;
  if (byEntry) {
    viewLabel->adoptNodeValues(std::move(labels));
    return;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i)
    viewLabel->setNodeValue(nodes[i], labels.get(static_cast<unsigned>(i)));
}

}  // namespace

Graph* assembleTree(TreeAssembly& tree, ImportResult& result) {
  ValueStore<std::string> labels;
  std::size_t bytes = 0;
  for (const std::string& label : tree.labels) bytes += label.size();
  labels.reserve(tree.size(), tree.size());
  labels.reserveText(bytes);
  for (unsigned i = 0; i < tree.size(); ++i) labels.set(i, tree.labels[i]);
  std::vector<std::string>().swap(tree.labels);
  return assembleTree(tree.parents, std::move(labels), tree.attributes, result);
}

Graph* assembleTree(const std::vector<unsigned>& parents, ValueStore<std::string>&& labels,
                    AttributeSet& attributes, ImportResult& result) {
  std::unique_ptr<Graph> graph(newGraph());
  std::vector<node> nodes = addStructure(graph.get(), parents);
  setLabels(graph.get(), nodes, std::move(labels));
  attributes.moveInto(graph.get(), nodes, result);
  return graph.release();
}

}  // namespace vornis
