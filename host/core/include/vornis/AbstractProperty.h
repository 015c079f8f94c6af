#pragma once
#include <vornis/Graph.h>
#include <vornis/PropertyEvent.h>
#include <vornis/PropertyInterface.h>
#include <vornis/detail/ValueStore.h>
#include <string>
#include <utility>
#include <vector>

namespace vornis {

/// A property with a value type for nodes and one for edges. ValueCodec is
/// a struct with static `std::string toString(const T&)` and
/// `bool fromString(const std::string&, T&)` for both value types, and a
/// static `const char* TYPE_NAME`.
///
/// Costs (see ValueStore.h): a read or a write by element is O(1) expected
/// (a hash probe while the store is sparse, an index once dense); a write
/// that makes the store dense costs one pass over the stored values,
/// amortised O(1). Events go out only when the property has listeners.
/// Invalidation: a reference returned by getNodeValue / getEdgeValue (or a
/// default) stays valid until the next write of that kind (node or edge)
/// to this property: set, setAll, a bulk write, an assignment, a reset or
/// adoptNodeValues may move or overwrite the stored values. Text values are
/// returned by copy and are never invalidated.
template <typename NodeValue, typename EdgeValue, typename ValueCodec>
class AbstractProperty : public PropertyInterface {
 public:
  using NodeValueType = NodeValue;
  using EdgeValueType = EdgeValue;

  AbstractProperty(Graph* graph, const std::string& name = "");
  AbstractProperty(Graph* graph, const std::string& name, const NodeValue& nodeDefault,
                   const EdgeValue& edgeDefault);

  /// The value of n (the default for an invalid or foreign node): a
  /// reference, or for texts a copy (they are kept in one arena). O(1).
  typename ValueStore<NodeValue>::Read getNodeValue(node n) const { return nodeValues.get(n.id); }
  typename ValueStore<EdgeValue>::Read getEdgeValue(edge e) const { return edgeValues.get(e.id); }
  const NodeValue& getNodeDefaultValue() const { return nodeValues.getDefault(); }
  const EdgeValue& getEdgeDefaultValue() const { return edgeValues.getDefault(); }
  /// Stores the value and sends a NODE_VALUE event; an invalid node is
  /// ignored. Amortised O(1).
  void setNodeValue(node n, const NodeValue& value);
  void setEdgeValue(edge e, const EdgeValue& value);
  /// Every node takes value, which becomes the node default; one
  /// ALL_NODE_VALUES event. Costs the values it discards, not the graph's size.
  void setAllNodeValue(const NodeValue& value);
  void setAllEdgeValue(const EdgeValue& value);
  /// Bulk write: nodes[i] takes values[i] (the shorter length counts), with
  /// one ALL_NODE_VALUES event instead of one event per node. O(count), the
  /// store sized once ahead.
  void setNodeValues(const std::vector<node>& nodes, const std::vector<NodeValue>& values);
  void setEdgeValues(const std::vector<edge>& edges, const std::vector<EdgeValue>& values);

  /// Takes every node value (and the node default) from a store filled in
  /// bulk beforehand, indexed by node id; one ALL_NODE_VALUES event. Lets
  /// an importer build the values before the graph, and free its own
  /// copies first. O(values discarded).
  void adoptNodeValues(ValueStore<NodeValue>&& values) {
    nodeValues = std::move(values);
    if (hasListeners()) sendEvent(PropertyEvent(this, PropertyEvent::ALL_NODE_VALUES));
  }

  /// For every node and edge of this property's graph the value the source
  /// holds for it; values of elements outside that graph are kept. When
  /// both have the same default and hold fewer values of their own than the
  /// graph has elements, only those values are compared, and each changed
  /// element gets its NODE_VALUE or EDGE_VALUE event (none when nothing
  /// changed). Otherwise the graph's elements are copied, O(n + m) of this
  /// property's graph whatever the source's, with one ALL_NODE_VALUES and
  /// one ALL_EDGE_VALUES event.
  AbstractProperty& operator=(const AbstractProperty& source);

  std::string getTypename() const override { return ValueCodec::TYPE_NAME; }
  std::string getNodeStringValue(node n) const override;
  std::string getEdgeStringValue(edge e) const override;
  std::string getNodeDefaultStringValue() const override;
  std::string getEdgeDefaultStringValue() const override;
  bool setNodeStringValue(node n, const std::string& value) override;
  bool setEdgeStringValue(edge e, const std::string& value) override;
  bool setAllNodeStringValue(const std::string& value) override;
  bool setAllEdgeStringValue(const std::string& value) override;
  /// The element takes the default again; O(1) expected.
  void resetNodeValue(node n) override { nodeValues.reset(n.id); }
  void resetEdgeValue(edge e) override { edgeValues.reset(e.id); }

  /// The value stores, for passes that read many values at once; valid as
  /// long as the property, their contents until its next write.
  const ValueStore<NodeValue>& nodeStore() const { return nodeValues; }
  const ValueStore<EdgeValue>& edgeStore() const { return edgeValues; }

 protected:
  template <typename Element, typename V>
  static void copyValues(Iterator<Element>* elements, ValueStore<V>& to, const ValueStore<V>& from);
  /// Copies only the values that differ when the stores share their default
  /// and hold fewer values than elementCount; their ids go to changed.
  /// Returns false, copying nothing, otherwise.
  template <typename Element, typename V>
  bool copyChangedValues(unsigned int elementCount, ValueStore<V>& to, const ValueStore<V>& from,
                         std::vector<unsigned int>& changed) const;

  ValueStore<NodeValue> nodeValues;
  ValueStore<EdgeValue> edgeValues;
};

}  // namespace vornis

#include <vornis/detail/AbstractProperty.cxx>
