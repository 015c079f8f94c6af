#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// A bool per node and edge; default false. Used for selections.
/// Costs and invalidation as AbstractProperty.h says.
class BooleanProperty : public AbstractProperty<bool, bool, BooleanCodec> {
 public:
  explicit BooleanProperty(Graph* graph, const std::string& name = "");
  BooleanProperty& operator=(const BooleanProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
