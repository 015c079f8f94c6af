#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>
#include <string>
#include <string_view>

namespace vornis {

/// A text per node and edge; default empty. Labels. The texts share one
/// arena (see StringValueStore.h): getNodeValue returns a copy, and
/// getNodeView a view that stays valid until the property next changes.
/// Reads and writes are O(length of the text) on top of the O(1) expected
/// look-up; a write may compact the arena (O(arena), amortised over the
/// writes that made the garbage).
class StringProperty : public AbstractProperty<std::string, std::string, StringCodec> {
 public:
  explicit StringProperty(Graph* graph, const std::string& name = "");
  std::string_view getNodeView(node n) const { return nodeValues.view(n.id); }
  std::string_view getEdgeView(edge e) const { return edgeValues.view(e.id); }
  StringProperty& operator=(const StringProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
