#pragma once
#include <string>
#include <vornis/AbstractProperty.h>
#include <vornis/ValueCodecs.h>

namespace vornis {

/// A text per node and edge; default empty. Labels.
class StringProperty : public AbstractProperty<std::string, std::string, StringCodec> {
 public:
  explicit StringProperty(Graph* graph, const std::string& name = "");
  StringProperty& operator=(const StringProperty& source) {
    AbstractProperty::operator=(source);
    return *this;
  }
  PropertyInterface* clonePrototype(Graph* graph, const std::string& name) const override;
};

}  // namespace vornis
