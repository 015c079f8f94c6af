#pragma once
#include <vornis/Graph.h>
#include <string>
#include <utility>
#include <vector>

namespace vornis {

class RootGraph;
class SubGraph;

/// What root graphs and sub-graphs share: the tree of sub-graphs, the
/// local properties, the attributes and the name.
class GraphBase : public Graph {
 public:
  GraphBase(RootGraph* root, GraphBase* super, const std::string& name);
  /// Deletes every descendant sub-graph (children before parents, with an
  /// explicit list: no recursion) and the local properties.
  ~GraphBase() override;

  Graph* getRoot() const override;
  Graph* addSubGraph(const std::string& name = "") override;
  Graph* getSuperGraph() const override { return super; }
  Iterator<Graph*>* getSubGraphs() const override;
  unsigned int numberOfSubGraphs() const override {
    return static_cast<unsigned int>(subGraphs.size());
  }
  void delSubGraph(Graph* subGraph) override;
  std::string getName() const override { return name; }
  void setName(const std::string& newName) override { name = newName; }

  bool existProperty(const std::string& propertyName) const override;
  bool existLocalProperty(const std::string& propertyName) const override;
  PropertyInterface* getProperty(const std::string& propertyName) const override;
  void addLocalProperty(const std::string& propertyName, PropertyInterface* prop) override;
  void delLocalProperty(const std::string& propertyName) override;
  std::vector<std::string> getLocalPropertyNames() const override;
  std::vector<std::string> getPropertyNames() const override;
  using Graph::getProperty;

  const DataSet& getAttributes() const override { return attributes; }
  DataSet& getNonConstAttributes() override { return attributes; }

  /// This graph's sub-graphs and all of theirs, parents before children.
  std::vector<SubGraph*> descendants() const;
  /// Gives the element its default value in every local property.
  void resetLocalValues(node n);
  void resetLocalValues(edge e);

 protected:
  PropertyInterface* findLocal(const std::string& propertyName) const;
  void sendGraphEvent(GraphEvent::Type type, node n);
  void sendGraphEvent(GraphEvent::Type type, edge e);

  RootGraph* root;
  GraphBase* super;
  std::vector<SubGraph*> subGraphs;
  std::vector<std::pair<std::string, PropertyInterface*>> properties;
  DataSet attributes;
  std::string name;

  friend class SubGraph;
};

}  // namespace vornis
