#pragma once
#include <vector>
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// A position per node and a list of bend points per edge; defaults (0,0,0) and none.
/// Costs and invalidation as AbstractProperty.h says; an edge write also
/// copies its bend list, O(bends).
class LayoutProperty : public AbstractProperty<Coord, std::vector<Coord>, LayoutCodec> {
 public:
  explicit LayoutProperty(Graph* graph, const std::string& name = "");
  LayoutProperty& operator=(const LayoutProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
