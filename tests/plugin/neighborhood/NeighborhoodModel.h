#pragma once
#include <vornis/Graph.h>
#include <map>
#include <string>
#include <vector>

namespace vornis {
class DoubleProperty;
}

/// The neighbourhood list semantics written out plainly, as a reference for
/// NodeNeighborhoodView: plain vectors, linear membership searches, the
/// recursive walk without a visited set, adjacency queries that scan every
/// listed edge. Only for small graphs.
class NeighborhoodModel {
 public:
  NeighborhoodModel(vornis::Graph* graph, vornis::node n, int neighborsType, unsigned int dist,
                    bool reachable, const std::string& propertyName, int nbNodes);
  void updateWithDistance(unsigned int dist);

  std::vector<vornis::node> inNodes(vornis::node n) const;
  std::vector<vornis::node> outNodes(vornis::node n) const;
  std::vector<vornis::node> inOutNodes(vornis::node n) const;
  std::vector<vornis::edge> inEdges(vornis::node n) const;
  std::vector<vornis::edge> outEdges(vornis::node n) const;
  std::vector<vornis::edge> inOutEdges(vornis::node n) const;
  bool isElement(vornis::node n) const;
  bool isElement(vornis::edge e) const;

  std::vector<vornis::node> nodes;
  std::vector<vornis::edge> edges;
  std::map<unsigned int, std::vector<vornis::node>> nodesAtDist;
  std::map<unsigned int, std::vector<vornis::edge>> edgesAtDist;

 private:
  void getNeighbors(vornis::node n, unsigned int dist, bool noRecursion);
  void getInNeighbors(vornis::node n, unsigned int dist, bool noRecursion);
  void getOutNeighbors(vornis::node n, unsigned int dist, bool noRecursion);
  void limit(vornis::node n);
  void reachable(unsigned int dist);

  vornis::Graph* graph;
  vornis::node centralNode;
  int neighborsType;
  unsigned int currentDist;
  bool computeReachableSubGraph;
  int nbNodes;
  vornis::DoubleProperty* property = nullptr;
};
