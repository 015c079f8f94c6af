/*
 * Keeps a subgraph's membership in step with its ancestors and descendants, while the root graph
 * creates the ids and stores the adjacency. A new element is made in the root, then entered in
 * each graph of the chain from the top down to this one. A deletion runs through the descendants
 * first and this graph last, and leaves the super graphs alone. Both orders serve one rule: an
 * element here is also in the super graph. Queries about edges and neighbours ask the root and
 * filter by the local sets.
 */
#include "SubGraph.h"

#include "GraphIterators.h"
#include "RootGraph.h"

namespace vornis {

SubGraph::SubGraph(RootGraph* rootGraph, GraphBase* superGraph, const std::string& graphName)
    : GraphBase(rootGraph, superGraph, graphName) {}

// Follows the super links upwards and reverses the result: for B inside A inside the root, B gets
// {A, B}. The cast relies on the root being the one graph on that path that is not a SubGraph.
std::vector<SubGraph*> SubGraph::chainFromRoot() {
  std::vector<SubGraph*> chain;
  for (GraphBase* g = this; g != root; g = g->super) chain.push_back(static_cast<SubGraph*>(g));
  return std::vector<SubGraph*>(chain.rbegin(), chain.rend());
}

// The event follows the change, and is sent only when add reports one.
void SubGraph::insertNode(node n) {
  if (nodes.add(n)) sendGraphEvent(GraphEvent::ADD_NODE, n);
}

void SubGraph::insertEdge(edge e) {
  if (edges.add(e)) sendGraphEvent(GraphEvent::ADD_EDGE, e);
}

// The event precedes the removal, so a listener still finds the node in this graph.
void SubGraph::eraseNode(node n) {
  if (!nodes.contains(n)) return;
  sendGraphEvent(GraphEvent::DEL_NODE, n);
  nodes.remove(n);
}

void SubGraph::eraseEdge(edge e) {
  if (!edges.contains(e)) return;
  sendGraphEvent(GraphEvent::DEL_EDGE, e);
  edges.remove(e);
}

node SubGraph::addNode() {
  node n = root->addNode();
  for (SubGraph* g : chainFromRoot()) g->insertNode(n);
  return n;
}

void SubGraph::addNodes(unsigned int count, std::vector<node>* added) {
  std::vector<node> fresh;
  root->addNodes(count, &fresh);
  for (SubGraph* g : chainFromRoot())
    for (node n : fresh) g->insertNode(n);
  // The swap discards whatever the caller's vector held before.
  if (added) added->swap(fresh);
}

// Looks one level up only: a node that the super graph lacks is ignored, not added along the
// chain.
void SubGraph::addNode(node n) {
  if (!super->isElement(n)) return;
  insertNode(n);
}

edge SubGraph::addEdge(node src, node tgt) {
  if (!isElement(src) || !isElement(tgt)) return edge();
  edge e = root->addEdge(src, tgt);
  for (SubGraph* g : chainFromRoot()) g->insertEdge(e);
  return e;
}

void SubGraph::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* added) {
  std::vector<std::pair<node, node>> accepted;
  accepted.reserve(ends.size());
  for (const auto& p : ends)
    if (isElement(p.first) && isElement(p.second)) accepted.push_back(p);
  std::vector<edge> fresh;
  root->addEdges(accepted, &fresh);
  for (SubGraph* g : chainFromRoot())
    for (edge e : fresh) g->insertEdge(e);
  if (added) {
    // The result lines up with ends, with an invalid edge for a rejected pair. If the second of
    // three pairs is rejected, fresh holds two edges and added becomes {fresh[0], invalid,
    // fresh[1]}. This needs fresh to hold one edge per accepted pair, in order.
    added->clear();
    std::size_t next = 0;
    for (const auto& p : ends)
      added->push_back(isElement(p.first) && isElement(p.second) ? fresh[next++] : edge());
  }
}

void SubGraph::addEdge(edge e) {
  if (!super->isElement(e)) return;
  std::pair<node, node> x = root->ends(e);
  // The ends go in before the edge, so that this graph does not hold an edge without its nodes.
  insertNode(x.first);
  insertNode(x.second);
  insertEdge(e);
}

void SubGraph::delEdge(edge e) {
  if (!isElement(e)) return;
  std::vector<SubGraph*> below = descendants();
  for (auto it = below.rbegin(); it != below.rend(); ++it) (*it)->eraseEdge(e);
  eraseEdge(e);
}

void SubGraph::delNode(node n) {
  if (!isElement(n)) return;
  // The edges are copied out first because delEdge changes the set that the iterator filters by.
  // They must go before the node does, here and in the descendants.
  std::vector<edge> incident;
  forEach(getInOutEdges(n), [&](edge e) { incident.push_back(e); });
  for (edge e : incident) delEdge(e);
  std::vector<SubGraph*> below = descendants();
  for (auto it = below.rbegin(); it != below.rend(); ++it) (*it)->eraseNode(n);
  eraseNode(n);
}

node SubGraph::source(edge e) const {
  return isElement(e) ? root->source(e) : node();
}
node SubGraph::target(edge e) const {
  return isElement(e) ? root->target(e) : node();
}

std::pair<node, node> SubGraph::ends(edge e) const {
  return isElement(e) ? root->ends(e) : std::pair<node, node>(node(), node());
}

node SubGraph::opposite(edge e, node n) const {
  return isElement(e) ? root->opposite(e, n) : node();
}

Iterator<node>* SubGraph::getNodes() const {
  return new ElementSetIterator<node>(&nodes);
}
Iterator<edge>* SubGraph::getEdges() const {
  return new ElementSetIterator<edge>(&edges);
}

// A node outside this graph has no edge in it: the iterators start empty.
Iterator<node>* SubGraph::getInNodes(node n) const {
  return new AdjacencyIterator<node>(root, isElement(n) ? n : node(), AdjacencyIterator<node>::IN,
                                     this);
}
Iterator<node>* SubGraph::getOutNodes(node n) const {
  return new AdjacencyIterator<node>(root, isElement(n) ? n : node(), AdjacencyIterator<node>::OUT,
                                     this);
}
Iterator<node>* SubGraph::getInOutNodes(node n) const {
  return new AdjacencyIterator<node>(root, isElement(n) ? n : node(),
                                     AdjacencyIterator<node>::IN_OUT, this);
}
Iterator<edge>* SubGraph::getInEdges(node n) const {
  return new AdjacencyIterator<edge>(root, isElement(n) ? n : node(), AdjacencyIterator<edge>::IN,
                                     this);
}
Iterator<edge>* SubGraph::getOutEdges(node n) const {
  return new AdjacencyIterator<edge>(root, isElement(n) ? n : node(), AdjacencyIterator<edge>::OUT,
                                     this);
}
Iterator<edge>* SubGraph::getInOutEdges(node n) const {
  return new AdjacencyIterator<edge>(root, isElement(n) ? n : node(),
                                     AdjacencyIterator<edge>::IN_OUT, this);
}

// Walks the root's whole in-list of n, so the cost follows the degree in the root, not the one
// here.
unsigned int SubGraph::indeg(node n) const {
  if (!isElement(n)) return 0;
  unsigned int count = 0;
  root->forIn(n.id, [&](unsigned int e, unsigned int) { count += edges.contains(edge(e)); });
  return count;
}

unsigned int SubGraph::outdeg(node n) const {
  if (!isElement(n)) return 0;
  unsigned int count = 0;
  root->forOut(n.id, [&](unsigned int e, unsigned int) { count += edges.contains(edge(e)); });
  return count;
}

edge SubGraph::existEdge(node a, node b, bool directed) const {
  if (!isElement(a) || !isElement(b)) return edge();
  auto scan = [&](bool in) {
    unsigned int n = in ? root->inCount(a.id) : root->outCount(a.id);
    for (unsigned int k = 0; k < n; ++k) {
      AdjEntry x = in ? root->inEntry(a.id, k) : root->outEntry(a.id, k);
      // Both tests matter: the root may hold a parallel edge from a to b that is not in this
      // graph.
      if (x.node == b.id && edges.contains(edge(x.edge))) return edge(x.edge);
    }
    return edge();
  };
  // An undirected search tries the edges entering a first, so with both b->a and a->b present it
  // returns b->a.
  if (!directed) {
    edge e = scan(true);
    if (e.isValid()) return e;
  }
  return scan(false);
}

}  // namespace vornis
