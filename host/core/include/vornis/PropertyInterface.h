#pragma once
#include <vornis/Edge.h>
#include <vornis/Node.h>
#include <vornis/Observable.h>
#include <string>

namespace vornis {

class Graph;

/// A value per node and per edge of a graph, reached by name through the
/// graph (when registered with Graph::addLocalProperty) or held directly by
/// whoever created it with an empty name. Values of elements that are not in
/// the property's graph are not its business: reading gives the default.
class PropertyInterface : public Observable {
 public:
  PropertyInterface(Graph* graph, const std::string& name) : graph(graph), name(name) {}
  ~PropertyInterface() override;

  const std::string& getName() const { return name; }
  Graph* getGraph() const { return graph; }
  /// "double", "int", "bool", "string", "color", "size" or "layout".
  virtual std::string getTypename() const = 0;

  virtual std::string getNodeStringValue(node n) const = 0;
  virtual std::string getEdgeStringValue(edge e) const = 0;
  virtual std::string getNodeDefaultStringValue() const = 0;
  virtual std::string getEdgeDefaultStringValue() const = 0;
  /// Parse and store; false (and nothing changed) when the text does not parse.
  /// The text forms cost the text's length on top of the typed operation.
  virtual bool setNodeStringValue(node n, const std::string& value) = 0;
  virtual bool setEdgeStringValue(edge e, const std::string& value) = 0;
  virtual bool setAllNodeStringValue(const std::string& value) = 0;
  virtual bool setAllEdgeStringValue(const std::string& value) = 0;

  /// A new property of the same type and defaults on graph, registered under
  /// name when name is not empty.
  virtual PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const = 0;

  /// Gives the element its default value back; the root graph calls these
  /// for its registered properties when the element's id dies.
  virtual void resetNodeValue(node n) {}
  virtual void resetEdgeValue(edge e) {}

 protected:
  // A graph that registers a property created through one of its decorators
  // makes itself the property's graph.
  friend class GraphBase;

  Graph* graph;
  std::string name;
};

}  // namespace vornis
