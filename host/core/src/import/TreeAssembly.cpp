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

// Adds the nodes and edges. The edges go in grouped by parent (children in
// entry order within a group), through the graph's bulk build from a parent
// table, into a fresh graph: it numbers the nodes from 0 in entry order.
void addStructure(Graph* graph, const std::vector<unsigned>& parents) {
  // The importers resolve every parent to an entry: a refused table is one
  // the graph cannot hold, reported as the import's error.
  if (!graph->addTreeFromParents(parents, nullptr))
    throw ImportFailure("the tree is larger than a graph can hold (" +
                        std::to_string(parents.size()) + " entries)");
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
  addStructure(graph.get(), parents);
  // Node i is entry i: the stores indexed by entry are indexed by node id.
  graph->getProperty<StringProperty>(names::VIEW_LABEL)->adoptNodeValues(std::move(labels));
  attributes.moveInto(graph.get(), static_cast<unsigned>(parents.size()), result);
  return graph.release();
}

}  // namespace vornis
