#pragma once
#include <vornis/Edge.h>
#include <vornis/Event.h>
#include <vornis/Node.h>
#include <string>

namespace vornis {

class Graph;

/// What changed in a graph: an element, a sub-graph, a local property or an attribute.
class GraphEvent : public Event {
 public:
  enum Type {
    ADD_NODE,
    DEL_NODE,
    ADD_EDGE,
    DEL_EDGE,
    ADD_SUBGRAPH,
    DEL_SUBGRAPH,
    ADD_LOCAL_PROPERTY,
    BEFORE_DEL_LOCAL_PROPERTY,
    BEFORE_SET_ATTRIBUTE,
    AFTER_SET_ATTRIBUTE,
    /// The out-edges of getNode() are in a new order (of several nodes when
    /// it is invalid); no element was added or deleted.
    REORDER_EDGES,
  };

  GraphEvent(Graph* graph, Type type, node n);
  GraphEvent(Graph* graph, Type type, edge e);
  GraphEvent(Graph* graph, Type type, const std::string& name);
  GraphEvent(Graph* graph, Type type, Graph* subGraph);

  Graph* getGraph() const;
  Type getType() const { return type; }
  node getNode() const { return n; }
  edge getEdge() const { return e; }
  /// The property or attribute name for the property and attribute events.
  const std::string& getName() const { return name; }
  Graph* getSubGraph() const { return subGraph; }
  std::unique_ptr<Event> clone() const override { return std::make_unique<GraphEvent>(*this); }

 private:
  Type type;
  node n;
  edge e;
  std::string name;
  Graph* subGraph = nullptr;
};

}  // namespace vornis
