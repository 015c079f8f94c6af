#pragma once
#include <vornis/Graph.h>

namespace vornis {

/// Wraps a graph it does not own and forwards every operation to it. A
/// subclass overrides the queries it answers itself (for instance from lists
/// of its own); host code built on the queries (getSource, getOneNode,
/// property assignment, bounding boxes, rendering) calls them virtually, so
/// it sees the subclass's answers.
///
/// Every forwarded operation costs one virtual call more than the same
/// operation on the wrapped graph, and invalidates what that operation
/// invalidates there (see Graph.h). The decorator keeps no state of its own:
/// it stays valid as long as the wrapped graph lives, and changing the
/// wrapped graph directly is seen through it at once.
class GraphDecorator : public Graph {
 public:
  explicit GraphDecorator(Graph* graph) : graph_component(graph) {}
  ~GraphDecorator() override = default;

  using Graph::getProperty;

  node addNode() override { return graph_component->addNode(); }
  void addNodes(unsigned int count, std::vector<node>* added = nullptr) override {
    graph_component->addNodes(count, added);
  }
  void addNode(node n) override { graph_component->addNode(n); }
  edge addEdge(node src, node tgt) override { return graph_component->addEdge(src, tgt); }
  void addEdges(const std::vector<std::pair<node, node>>& ends,
                std::vector<edge>* added = nullptr) override {
    graph_component->addEdges(ends, added);
  }
  void addEdge(edge e) override { graph_component->addEdge(e); }
  bool addTreeFromParents(const std::vector<unsigned int>& parents,
                          std::vector<node>* added = nullptr) override {
    return graph_component->addTreeFromParents(parents, added);
  }
  void delNode(node n) override { graph_component->delNode(n); }
  void delEdge(edge e) override { graph_component->delEdge(e); }
  void reserveNodes(unsigned int count) override { graph_component->reserveNodes(count); }
  void reserveEdges(unsigned int count) override { graph_component->reserveEdges(count); }

  node source(edge e) const override { return graph_component->source(e); }
  node target(edge e) const override { return graph_component->target(e); }
  std::pair<node, node> ends(edge e) const override { return graph_component->ends(e); }
  void endsOf(const edge* edges, std::size_t count, std::pair<node, node>* out) const override {
    graph_component->endsOf(edges, count, out);
  }
  node opposite(edge e, node n) const override { return graph_component->opposite(e, n); }

  Graph* getRoot() const override { return graph_component->getRoot(); }
  Iterator<node>* getNodes() const override { return graph_component->getNodes(); }
  Iterator<node>* getInNodes(node n) const override { return graph_component->getInNodes(n); }
  Iterator<node>* getOutNodes(node n) const override { return graph_component->getOutNodes(n); }
  Iterator<node>* getInOutNodes(node n) const override { return graph_component->getInOutNodes(n); }
  Iterator<edge>* getEdges() const override { return graph_component->getEdges(); }
  Iterator<edge>* getOutEdges(node n) const override { return graph_component->getOutEdges(n); }
  Iterator<edge>* getInOutEdges(node n) const override { return graph_component->getInOutEdges(n); }
  Iterator<edge>* getInEdges(node n) const override { return graph_component->getInEdges(n); }
  unsigned int numberOfNodes() const override { return graph_component->numberOfNodes(); }
  unsigned int numberOfEdges() const override { return graph_component->numberOfEdges(); }
  unsigned int deg(node n) const override { return graph_component->deg(n); }
  unsigned int indeg(node n) const override { return graph_component->indeg(n); }
  unsigned int outdeg(node n) const override { return graph_component->outdeg(n); }
  bool isElement(node n) const override { return graph_component->isElement(n); }
  bool isElement(edge e) const override { return graph_component->isElement(e); }
  edge existEdge(node a, node b, bool directed = true) const override {
    return graph_component->existEdge(a, b, directed);
  }

  Graph* addSubGraph(const std::string& name = "") override {
    return graph_component->addSubGraph(name);
  }
  Graph* getSuperGraph() const override { return graph_component->getSuperGraph(); }
  Iterator<Graph*>* getSubGraphs() const override { return graph_component->getSubGraphs(); }
  unsigned int numberOfSubGraphs() const override { return graph_component->numberOfSubGraphs(); }
  void delSubGraph(Graph* subGraph) override { graph_component->delSubGraph(subGraph); }
  std::string getName() const override { return graph_component->getName(); }
  void setName(const std::string& name) override { graph_component->setName(name); }

  bool existProperty(const std::string& name) const override {
    return graph_component->existProperty(name);
  }
  bool existLocalProperty(const std::string& name) const override {
    return graph_component->existLocalProperty(name);
  }
  PropertyInterface* getProperty(const std::string& name) const override {
    return graph_component->getProperty(name);
  }
  void addLocalProperty(const std::string& name, PropertyInterface* prop) override {
    graph_component->addLocalProperty(name, prop);
  }
  void delLocalProperty(const std::string& name) override {
    graph_component->delLocalProperty(name);
  }
  std::vector<std::string> getLocalPropertyNames() const override {
    return graph_component->getLocalPropertyNames();
  }
  std::vector<std::string> getPropertyNames() const override {
    return graph_component->getPropertyNames();
  }

  const DataSet& getAttributes() const override { return graph_component->getAttributes(); }
  DataSet& getNonConstAttributes() override { return graph_component->getNonConstAttributes(); }

  /// The decorated graph.
  Graph* getDecoratedGraph() const { return graph_component; }

 protected:
  Graph* graph_component;
};

}  // namespace vornis
