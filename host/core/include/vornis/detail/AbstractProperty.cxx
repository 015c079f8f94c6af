// Implementation detail of the public headers, not API: may change in any release.
// Member definitions of AbstractProperty, included by AbstractProperty.h.
#pragma once
#include <algorithm>

namespace vornis {

template <typename N, typename E, typename C>
AbstractProperty<N, E, C>::AbstractProperty(Graph* g, const std::string& n)
    : PropertyInterface(g, n) {}

template <typename N, typename E, typename C>
AbstractProperty<N, E, C>::AbstractProperty(Graph* g, const std::string& n, const N& nodeDefault,
                                            const E& edgeDefault)
    : PropertyInterface(g, n), nodeValues(nodeDefault), edgeValues(edgeDefault) {}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setNodeValue(node n, const N& value) {
  if (!n.isValid()) return;
  nodeValues.set(n.id, value);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::NODE_VALUE, n));
}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setEdgeValue(edge e, const E& value) {
  if (!e.isValid()) return;
  edgeValues.set(e.id, value);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::EDGE_VALUE, node(), e));
}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setAllNodeValue(const N& value) {
  nodeValues.setAll(value);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::ALL_NODE_VALUES));
}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setAllEdgeValue(const E& value) {
  edgeValues.setAll(value);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::ALL_EDGE_VALUES));
}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setNodeValues(const std::vector<node>& nodes,
                                              const std::vector<N>& values) {
  std::size_t count = std::min(nodes.size(), values.size());
  // Only values other than the default are stored: the store is sized for
  // those, so a bulk write of defaults keeps it sparse.
  unsigned int bound = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!nodes[i].isValid() || values[i] == nodeValues.getDefault()) continue;
    bound = std::max(bound, nodes[i].id + 1);
    ++differing;
  }
  nodeValues.reserve(differing, bound);
  for (std::size_t i = 0; i < count; ++i) nodeValues.set(nodes[i].id, values[i]);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::ALL_NODE_VALUES));
}

template <typename N, typename E, typename C>
void AbstractProperty<N, E, C>::setEdgeValues(const std::vector<edge>& edges,
                                              const std::vector<E>& values) {
  std::size_t count = std::min(edges.size(), values.size());
  unsigned int bound = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!edges[i].isValid() || values[i] == edgeValues.getDefault()) continue;
    bound = std::max(bound, edges[i].id + 1);
    ++differing;
  }
  edgeValues.reserve(differing, bound);
  for (std::size_t i = 0; i < count; ++i) edgeValues.set(edges[i].id, values[i]);
  if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::ALL_EDGE_VALUES));
}

template <typename N, typename E, typename C>
AbstractProperty<N, E, C>& AbstractProperty<N, E, C>::operator=(const AbstractProperty& source) {
  if (this == &source || graph == nullptr) return *this;
  // With the same defaults only the ids that hold a value of their own, in
  // either store, can differ: when they are fewer than this graph's
  // elements, those alone are compared and each change is sent as its own
  // event, so a listener patches what changed instead of rebuilding. A
  // hover on a huge neighbourhood thus costs a few values, not the graph.
  std::vector<unsigned int> nodesChanged, edgesChanged;
  const bool nodesByChange =
      copyChangedValues<node>(graph->numberOfNodes(), nodeValues, source.nodeValues, nodesChanged);
  const bool edgesByChange =
      copyChangedValues<edge>(graph->numberOfEdges(), edgeValues, source.edgeValues, edgesChanged);
  // Otherwise the values are copied as the graph enumerates its elements.
  // They are taken in batches whose source values are prefetched: the ids
  // of a small graph are often scattered over a large one.
  if (!nodesByChange) copyValues(graph->getNodes(), nodeValues, source.nodeValues);
  if (!edgesByChange) copyValues(graph->getEdges(), edgeValues, source.edgeValues);
  if (!hasListeners()) return *this;
  if (!nodesByChange) sendEvent(PropertyEvent(this, PropertyEvent::ALL_NODE_VALUES));
  for (unsigned int id : nodesChanged)
    sendEvent(PropertyEvent(this, PropertyEvent::NODE_VALUE, node(id)));
  if (!edgesByChange) sendEvent(PropertyEvent(this, PropertyEvent::ALL_EDGE_VALUES));
  for (unsigned int id : edgesChanged)
    sendEvent(PropertyEvent(this, PropertyEvent::EDGE_VALUE, node(), edge(id)));
  return *this;
}

template <typename N, typename E, typename C>
template <typename Element, typename V>
bool AbstractProperty<N, E, C>::copyChangedValues(unsigned int elementCount, ValueStore<V>& to,
                                                  const ValueStore<V>& from,
                                                  std::vector<unsigned int>& changed) const {
  if (!(to.getDefault() == from.getDefault())) return false;
  if (to.storedCount() + from.storedCount() >= elementCount) return false;
  // An id stored in both stores is looked at once, in the first pass; a
  // stored value is never the default, so the second pass needs no
  // comparison. Ids outside this graph keep their values.
  for (unsigned int id : to.storedIds())
    if (graph->isElement(Element(id)) && !(to.get(id) == from.get(id))) changed.push_back(id);
  for (unsigned int id : from.storedIds())
    if (to.get(id) == to.getDefault() && graph->isElement(Element(id))) changed.push_back(id);
  for (unsigned int id : changed) to.set(id, from.get(id));
  return true;
}

template <typename N, typename E, typename C>
template <typename Element, typename V>
void AbstractProperty<N, E, C>::copyValues(Iterator<Element>* elements, ValueStore<V>& to,
                                           const ValueStore<V>& from) {
  constexpr unsigned int BATCH = 32;
  unsigned int ids[BATCH];
  for (;;) {
    unsigned int k = 0;
    while (k < BATCH && elements->hasNext()) ids[k++] = elements->next().id;
    if (k == 0) break;
    for (unsigned int i = 0; i < k; ++i) from.prefetch(ids[i]);
    for (unsigned int i = 0; i < k; ++i) to.set(ids[i], from.get(ids[i]));
  }
  delete elements;
}

template <typename N, typename E, typename C>
std::string AbstractProperty<N, E, C>::getNodeStringValue(node n) const {
  return C::toString(getNodeValue(n));
}

template <typename N, typename E, typename C>
std::string AbstractProperty<N, E, C>::getEdgeStringValue(edge e) const {
  return C::toString(getEdgeValue(e));
}

template <typename N, typename E, typename C>
std::string AbstractProperty<N, E, C>::getNodeDefaultStringValue() const {
  return C::toString(getNodeDefaultValue());
}

template <typename N, typename E, typename C>
std::string AbstractProperty<N, E, C>::getEdgeDefaultStringValue() const {
  return C::toString(getEdgeDefaultValue());
}

template <typename N, typename E, typename C>
bool AbstractProperty<N, E, C>::setNodeStringValue(node n, const std::string& text) {
  N value{};
  if (!n.isValid() || !C::fromString(text, value)) return false;
  setNodeValue(n, value);
  return true;
}

template <typename N, typename E, typename C>
bool AbstractProperty<N, E, C>::setEdgeStringValue(edge e, const std::string& text) {
  E value{};
  if (!e.isValid() || !C::fromString(text, value)) return false;
  setEdgeValue(e, value);
  return true;
}

template <typename N, typename E, typename C>
bool AbstractProperty<N, E, C>::setAllNodeStringValue(const std::string& text) {
  N value{};
  if (!C::fromString(text, value)) return false;
  setAllNodeValue(value);
  return true;
}

template <typename N, typename E, typename C>
bool AbstractProperty<N, E, C>::setAllEdgeStringValue(const std::string& text) {
  E value{};
  if (!C::fromString(text, value)) return false;
  setAllEdgeValue(value);
  return true;
}

}  // namespace vornis
