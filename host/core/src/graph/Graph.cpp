/*
 * Implements the graph operations that can be built on other ones: answers by iteration, bulk
 * building of a tree, attribute events and running an algorithm by name. A tree shape can be kept
 * beside the graph: keepShape() stores or drops it, and getSource() asks for it through
 * keptShape() before it falls back to walking the nodes.
 */
#include <vornis/Graph.h>

#include <vornis/Algorithm.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <vornis/PropertyInterface.h>
#include <vornis/TreeShape.h>
#include "RootGraph.h"
#include "ShapeKeeper.h"

namespace vornis {

Graph::Graph() = default;
Graph::~Graph() = default;

std::shared_ptr<const TreeShape> Graph::keptShape() const {
  // No shape is offered while observers are held, even if one is kept, so callers must be ready
  // for null.
  if (!shapeKeeper || Observable::observersHeld()) return nullptr;
  return shapeKeeper->shape();
}

void Graph::keepShape(std::shared_ptr<TreeShape> shape) {
  shapeKeeper.reset();
  if (shape) shapeKeeper = std::make_unique<ShapeKeeper>(this, std::move(shape));
}

void Graph::endsOf(const edge* edges, std::size_t count, std::pair<node, node>* out) const {
  for (std::size_t i = 0; i < count; ++i) out[i] = ends(edges[i]);
}

// This version has no vector to lend, so a caller must test for null before reading the list.
const std::vector<node>* Graph::nodeList() const {
  return nullptr;
}

const std::vector<edge>* Graph::edgeList() const {
  return nullptr;
}

node Graph::getSource() const {
  // A tree has one node without in-edges: its root.
  if (const std::shared_ptr<const TreeShape> shape = keptShape(); shape && shape->isTree())
    return shape->root();
  Iterator<node>* nodes = getNodes();
  // Stays invalid when the graph is empty or each node has an in-edge, as in a cycle.
  node found;
  while (nodes->hasNext()) {
    node n = nodes->next();
    if (indeg(n) == 0) {
      found = n;
      break;
    }
  }
  delete nodes;
  return found;
}

node Graph::getOneNode() const {
  Iterator<node>* nodes = getNodes();
  node n = nodes->hasNext() ? nodes->next() : node();
  delete nodes;
  return n;
}

edge Graph::getOneEdge() const {
  Iterator<edge>* edges = getEdges();
  edge e = edges->hasNext() ? edges->next() : edge();
  delete edges;
  return e;
}

bool Graph::addTreeFromParents(const std::vector<unsigned int>& parents, std::vector<node>* added) {
  const std::size_t count = parents.size();
  // A counting sort by parent, after the whole table is checked: nothing is
  // added for a table with a bad entry.
  std::vector<unsigned int> first(count + 1, 0);
  for (unsigned int p : parents) {
    if (p == node::INVALID_ID) continue;
    if (p >= count) return false;
    ++first[std::size_t(p) + 1];
  }
  // Turns counts into start positions. For the parents none, 0, 0, 1 the table becomes 0, 2, 3, 3,
  // 3: the edges of node 0 start at 0, those of node 1 at 2, and the last entry is the number of
  // edges.
  for (std::size_t i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<node> nodes;
  addNodes(static_cast<unsigned int>(count), &nodes);
  std::vector<std::pair<node, node>> ends(first[count]);
  // The start position moves on with each edge placed, so one parent's edges lie side by side,
  // with the children in table order.
  for (std::size_t i = 0; i < count; ++i)
    if (parents[i] != node::INVALID_ID) ends[first[parents[i]]++] = {nodes[parents[i]], nodes[i]};
  addEdges(ends);
  if (added) added->swap(nodes);
  return true;
}

void Graph::notifyBeforeSetAttribute(const std::string& name) {
  if (hasListeners()) sendEvent(GraphEvent(this, GraphEvent::BEFORE_SET_ATTRIBUTE, name));
}

void Graph::notifyAfterSetAttribute(const std::string& name) {
  if (hasListeners()) sendEvent(GraphEvent(this, GraphEvent::AFTER_SET_ATTRIBUTE, name));
}

bool Graph::applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result,
                                   std::string& errorMessage, PluginProgress* progress,
                                   DataSet* parameters) {
  PluginLister& lister = PluginLister::instance();
  const PluginInformation* info = lister.pluginInformation(algorithm);
  // The category is tested before an Algorithm is requested, so a plug-in of another kind gets the
  // same answer as an unknown name.
  if (!info || info->category != names::ALGORITHM_CATEGORY) {
    errorMessage = "No property algorithm is registered under the name \"" + algorithm + "\"";
    return false;
  }
  if (!result) {
    errorMessage = "The algorithm \"" + algorithm + "\" needs a result property";
    return false;
  }
  AlgorithmContext context;
  context.graph = this;
  context.result = result;
  context.dataSet = parameters;
  context.pluginProgress = progress;
  Algorithm* alg = lister.getPluginObject<Algorithm>(algorithm, &context);
  if (!alg) {
    errorMessage = "The algorithm \"" + algorithm + "\" could not be created";
    return false;
  }
  bool ok = false;
  // run() may cast the result without a test, as ReachableSubGraph does, so a property of another
  // type must be stopped here.
  if (result->getTypename() != alg->resultTypename()) {
    errorMessage = "The algorithm \"" + algorithm + "\" computes a " + alg->resultTypename() +
                   " property, not a " + result->getTypename() + " one";
  } else if (alg->check(errorMessage)) {
    ok = alg->run(errorMessage);
  }
  delete alg;
  return ok;
}

Graph* newGraph() {
  return new RootGraph();
}

}  // namespace vornis
