#pragma once
#include <vornis/Edge.h>
#include <vornis/Event.h>
#include <vornis/Node.h>

namespace vornis {

class PropertyInterface;

/// What changed in a property: one value, or all values of nodes or of edges.
class PropertyEvent : public Event {
 public:
  enum Type { NODE_VALUE, EDGE_VALUE, ALL_NODE_VALUES, ALL_EDGE_VALUES };

  PropertyEvent(PropertyInterface* prop, Type type, node n = node(), edge e = edge());

  PropertyInterface* getProperty() const;
  Type getType() const { return type; }
  node getNode() const { return n; }
  edge getEdge() const { return e; }
  std::unique_ptr<Event> clone() const override { return std::make_unique<PropertyEvent>(*this); }

 private:
  Type type;
  node n;
  edge e;
};

}  // namespace vornis
