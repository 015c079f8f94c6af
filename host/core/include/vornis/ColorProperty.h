#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// A colour per node and edge; default opaque black.
/// Costs and invalidation as AbstractProperty.h says.
class ColorProperty : public AbstractProperty<Color, Color, ColorCodec> {
 public:
  explicit ColorProperty(Graph* graph, const std::string& name = "");
  ColorProperty& operator=(const ColorProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
