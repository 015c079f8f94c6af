#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// A size per node and edge; default (1,1,1).
/// Costs and invalidation as AbstractProperty.h says.
class SizeProperty : public AbstractProperty<Size, Size, SizeCodec> {
 public:
  explicit SizeProperty(Graph* graph, const std::string& name = "");
  SizeProperty& operator=(const SizeProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
