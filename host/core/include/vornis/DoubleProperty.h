#pragma once
#include <vornis/AbstractProperty.h>
#include <vornis/detail/ValueCodecs.h>

namespace vornis {

/// A double per node and edge; default 0.
class DoubleProperty : public AbstractProperty<double, double, DoubleCodec> {
 public:
  explicit DoubleProperty(Graph* graph, const std::string& name = "");
  DoubleProperty& operator=(const DoubleProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;

  /// The largest / smallest node value over the nodes of graph (this
  /// property's graph when null); the default value for an empty graph.
  /// O(n) of that graph (over a root graph: its id range, dead ids skipped).
  double getNodeMax(const Graph* graph = nullptr) const;
  double getNodeMin(const Graph* graph = nullptr) const;
};

}  // namespace vornis
