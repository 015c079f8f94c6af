#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// An int per node and edge; default 0.
/// Costs and invalidation as AbstractProperty.h says.
class IntegerProperty : public AbstractProperty<int, int, IntegerCodec> {
 public:
  explicit IntegerProperty(Graph* graph, const std::string& name = "");
  IntegerProperty& operator=(const IntegerProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
