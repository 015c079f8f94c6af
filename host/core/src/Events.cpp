/*
 * Builds the events that report changes to graphs and properties, and gives their sender back with
 * its concrete type. Each GraphEvent constructor fills just the member for its own kind of
 * subject, so a reader must look at the type first.
 */
#include <vornis/Graph.h>
#include <vornis/GraphEvent.h>
#include <vornis/PropertyEvent.h>
#include <vornis/PropertyInterface.h>

namespace vornis {

GraphEvent::GraphEvent(Graph* graph, Type t, node element)
    : Event(graph, Kind::MODIFIED), type(t), n(element) {}

GraphEvent::GraphEvent(Graph* graph, Type t, edge element)
    : Event(graph, Kind::MODIFIED), type(t), e(element) {}

GraphEvent::GraphEvent(Graph* graph, Type t, const std::string& propertyName)
    : Event(graph, Kind::MODIFIED), type(t), name(propertyName) {}

GraphEvent::GraphEvent(Graph* graph, Type t, Graph* sub)
    : Event(graph, Kind::MODIFIED), type(t), subGraph(sub) {}

Graph* GraphEvent::getGraph() const {
  // The unchecked cast holds because every constructor above accepts only a Graph as sender.
  return static_cast<Graph*>(sender());
}

PropertyEvent::PropertyEvent(PropertyInterface* prop, Type t, node element, edge edgeElement)
    : Event(prop, Kind::MODIFIED), type(t), n(element), e(edgeElement) {}

PropertyInterface* PropertyEvent::getProperty() const {
  return static_cast<PropertyInterface*>(sender());
}

PropertyInterface::~PropertyInterface() = default;

}  // namespace vornis
