#pragma once
#include "AdjacencyPool.h"
#include "ElementSet.h"
#include "GraphBase.h"

namespace vornis {

/// A graph whose elements are a subset of its super graph's: membership by
/// root id plus its own element order. Adjacency comes from the root,
/// filtered by membership.
class SubGraph final : public GraphBase {
 public:
  SubGraph(RootGraph* root, GraphBase* super, const std::string& name);

  node addNode() override;
  void addNodes(unsigned int count, std::vector<node>* added = nullptr) override;
  void addNode(node n) override;
  edge addEdge(node src, node tgt) override;
  void addEdges(const std::vector<std::pair<node, node>>& ends,
                std::vector<edge>* added = nullptr) override;
  void addEdge(edge e) override;
  void delNode(node n) override;
  void delEdge(edge e) override;
  void reserveNodes(unsigned int) override {}
  void reserveEdges(unsigned int) override {}

  node source(edge e) const override;
  node target(edge e) const override;
  std::pair<node, node> ends(edge e) const override;
  node opposite(edge e, node n) const override;

  Iterator<node>* getNodes() const override;
  Iterator<node>* getInNodes(node n) const override;
  Iterator<node>* getOutNodes(node n) const override;
  Iterator<node>* getInOutNodes(node n) const override;
  Iterator<edge>* getEdges() const override;
  Iterator<edge>* getOutEdges(node n) const override;
  Iterator<edge>* getInOutEdges(node n) const override;
  Iterator<edge>* getInEdges(node n) const override;
  unsigned int numberOfNodes() const override { return nodes.size(); }
  unsigned int numberOfEdges() const override { return edges.size(); }
  unsigned int deg(node n) const override { return indeg(n) + outdeg(n); }
  unsigned int indeg(node n) const override;
  unsigned int outdeg(node n) const override;
  bool isElement(node n) const override { return nodes.contains(n); }
  bool isElement(edge e) const override { return edges.contains(e); }
  edge existEdge(node a, node b, bool directed = true) const override;

  const ElementSet<node>& nodeSet() const { return nodes; }
  const ElementSet<edge>& edgeSet() const { return edges; }

  /// Membership changes without any check, with their events; used along
  /// the chain of super graphs and by the root when an id dies.
  void insertNode(node n);
  void insertEdge(edge e);
  void eraseNode(node n);
  void eraseEdge(edge e);

 private:
  /// This graph's ancestors below the root, top first, then this graph.
  std::vector<SubGraph*> chainFromRoot();

  ElementSet<node> nodes;
  ElementSet<edge> edges;
};

}  // namespace vornis
