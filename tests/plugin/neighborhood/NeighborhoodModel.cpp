/*
 * Collects the nodes and edges around a centre node, either by walking edges step by step or by
 * running the host's reachable sub-graph algorithm. The constructor fills the lists, and
 * updateWithDistance then grows or shrinks them. The walk also files what it newly lists in caches
 * keyed by distance, and later distance changes work from those, so lists, caches and currentDist
 * have to move together. The adjacency queries scan the listed edges only.
 */
#include "NeighborhoodModel.h"

#include <vornis/BooleanProperty.h>
#include <vornis/DataSet.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Names.h>
#include <algorithm>

#include "NeighborhoodTestSupport.h"

using neighborhood_test::drain;
using vornis::edge;
using vornis::node;

namespace {

template <typename T>
bool contains(const std::vector<T>& list, T element) {
  return std::find(list.begin(), list.end(), element) != list.end();
}

}  // namespace

NeighborhoodModel::NeighborhoodModel(vornis::Graph* graph, node n, int neighborsType,
                                     unsigned int dist, bool reachable,
                                     const std::string& propertyName, int nbNodes)
    : graph(graph),
      centralNode(n),
      neighborsType(neighborsType),
      currentDist(dist),
      computeReachableSubGraph(reachable),
      nbNodes(nbNodes) {
  // With an empty name property stays null and limit cuts by listing order. The walk started below
  // calls limit, so property has to be set first.
  if (!propertyName.empty()) property = graph->getProperty<vornis::DoubleProperty>(propertyName);
  // Listed before the walk, so that a self-loop does not list the centre a second time.
  nodes.push_back(n);
  getNeighbors(n, currentDist, false);
}

void NeighborhoodModel::getNeighbors(node n, unsigned int dist, bool noRecursion) {
  if (computeReachableSubGraph) {
    reachable(dist);
    return;
  }
  // For type 2 each walk keeps its own direction when it recurses: the other children of a parent
  // are not reached through that parent.
  if (neighborsType == 0 || neighborsType == 2) getInNeighbors(n, dist, noRecursion);
  if (neighborsType == 1 || neighborsType == 2) getOutNeighbors(n, dist, noRecursion);
  if (nbNodes > 0) limit(n);
}

// Cache keys count down with the recursion: from distance 3, the first ring goes under 3, the
// second under 2, the third under 1. Distance 0 still lists the first ring, under 0, since only
// the recursion tests dist.
void NeighborhoodModel::getOutNeighbors(node n, unsigned int dist, bool noRecursion) {
  for (node m : drain(graph->getOutNodes(n))) {
    if (!contains(nodes, m)) {
      nodes.push_back(m);
      nodesAtDist[dist].push_back(m);
    }
    edge e = graph->existEdge(n, m, true);
    if (!contains(edges, e)) {
      edges.push_back(e);
      edgesAtDist[dist].push_back(e);
    }
  }
  // Neighbours already listed are walked again; cycles end only because dist drops at each level.
  if (dist > 1 && !noRecursion)
    for (node m : drain(graph->getOutNodes(n))) getOutNeighbors(m, dist - 1, false);
}

void NeighborhoodModel::getInNeighbors(node n, unsigned int dist, bool noRecursion) {
  for (node m : drain(graph->getInNodes(n))) {
    if (!contains(nodes, m)) {
      nodes.push_back(m);
      nodesAtDist[dist].push_back(m);
    }
    edge e = graph->existEdge(m, n, true);
    if (!contains(edges, e)) {
      edges.push_back(e);
      edgesAtDist[dist].push_back(e);
    }
  }
  if (dist > 1 && !noRecursion)
    for (node m : drain(graph->getInNodes(n))) getInNeighbors(m, dist - 1, false);
}

void NeighborhoodModel::limit(node n) {
  if (property == nullptr) {
    if (nodes.size() > static_cast<std::size_t>(nbNodes) + 1) nodes.resize(nbNodes + 1);
  } else {
    nodesAtDist[currentDist].clear();
    std::map<double, std::vector<node>> groups;
    // The map yields the lowest values first, and nodes of equal value keep their listing order.
    for (node v : nodes) groups[property->getNodeValue(v)].push_back(v);
    nodes.clear();
    nodes.push_back(n);
    int count = 0;
    for (const auto& group : groups)
      for (node v : group.second) {
        if (count <= nbNodes && v != n) {
          nodes.push_back(v);
          nodesAtDist[currentDist].push_back(v);
        }
        ++count;
      }
  }
  std::vector<edge> kept;
  for (edge e : edges)
    if (contains(nodes, graph->source(e)) && contains(nodes, graph->target(e))) kept.push_back(e);
  edges = kept;
}

void NeighborhoodModel::reachable(unsigned int dist) {
  vornis::BooleanProperty start(graph);
  start.setAllNodeValue(false);
  start.setNodeValue(centralNode, true);
  vornis::DataSet parameters;
  parameters.set<unsigned int>(vornis::names::DISTANCE_PARAMETER, dist);
  parameters.set<int>(vornis::names::DIRECTION_PARAMETER, 2);
  parameters.set<vornis::BooleanProperty*>(vornis::names::STARTING_NODES_PARAMETER, &start);
  vornis::BooleanProperty result(graph);
  std::string message;
  graph->applyPropertyAlgorithm(vornis::names::REACHABLE_SUB_GRAPH_ALGORITHM, &result, message,
                                nullptr, &parameters);
  // The centre is dropped too and comes back only if result marks it, at its place in the graph's
  // order. The caches are not filled in this mode.
  nodes.clear();
  edges.clear();
  for (node v : drain(graph->getNodes()))
    if (result.getNodeValue(v)) nodes.push_back(v);
  for (edge e : drain(graph->getEdges()))
    if (result.getEdgeValue(e)) edges.push_back(e);
}

void NeighborhoodModel::updateWithDistance(unsigned int dist) {
  if (computeReachableSubGraph) {
    getNeighbors(centralNode, dist, false);
  } else if (dist > currentDist) {
    if (nodesAtDist.find(dist) == nodesAtDist.end()) {
      // Goes a single step whatever the jump: from 1 to 3, the neighbours of the nodes under 1 are
      // filed under 3. limit may refill this very vector during the loop, hence the index and the
      // size read anew.
      for (std::size_t i = 0; i < nodesAtDist[currentDist].size(); ++i)
        getNeighbors(nodesAtDist[currentDist][i], dist, true);
    } else {
      for (node v : nodesAtDist[dist]) nodes.push_back(v);
      for (edge e : edgesAtDist[dist]) edges.push_back(e);
    }
  } else if (dist < currentDist) {
    // The lookup inserts an empty entry if the key is missing, so growing back to this distance
    // replays the cache instead of walking.
    for (node v : nodesAtDist[currentDist])
      nodes.erase(std::remove(nodes.begin(), nodes.end(), v), nodes.end());
    for (edge e : edgesAtDist[currentDist])
      edges.erase(std::remove(edges.begin(), edges.end(), e), edges.end());
  }
  currentDist = dist;
}

std::vector<node> NeighborhoodModel::inNodes(node n) const {
  std::vector<node> result;
  for (edge e : edges)
    if (graph->target(e) == n) result.push_back(graph->source(e));
  return result;
}

std::vector<node> NeighborhoodModel::outNodes(node n) const {
  std::vector<node> result;
  for (edge e : edges)
    if (graph->source(e) == n) result.push_back(graph->target(e));
  return result;
}

// A self-loop on n contributes n twice, once from each direction.
std::vector<node> NeighborhoodModel::inOutNodes(node n) const {
  std::vector<node> result = inNodes(n);
  for (node v : outNodes(n)) result.push_back(v);
  return result;
}

std::vector<edge> NeighborhoodModel::inEdges(node n) const {
  std::vector<edge> result;
  for (edge e : edges)
    if (graph->target(e) == n) result.push_back(e);
  return result;
}

std::vector<edge> NeighborhoodModel::outEdges(node n) const {
  std::vector<edge> result;
  for (edge e : edges)
    if (graph->source(e) == n) result.push_back(e);
  return result;
}

std::vector<edge> NeighborhoodModel::inOutEdges(node n) const {
  std::vector<edge> result = inEdges(n);
  for (edge e : outEdges(n)) result.push_back(e);
  return result;
}

bool NeighborhoodModel::isElement(node n) const {
  return contains(nodes, n);
}

bool NeighborhoodModel::isElement(edge e) const {
  return contains(edges, e);
}
