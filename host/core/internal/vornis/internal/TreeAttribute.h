#pragma once
#include <string>

namespace vornis {

/// The type of the node property that holds an attribute: DoubleProperty
/// for NUMBER, StringProperty for STRING, BooleanProperty for BOOLEAN.
enum class AttributeType { NUMBER, STRING, BOOLEAN };

/// One attribute an importer read from its source and keeps as a node
/// property of the graph it returns, named name.
struct TreeAttribute {
  std::string name;
  AttributeType type = AttributeType::STRING;
  /// True when a node's value already includes everything below it (a
  /// folder's "size", "diskUsage" and "files"; a path list's "size"): the
  /// subtree total of such an attribute is the node's own value, and it is
  /// additive. False for values that belong to the node alone.
  bool cumulative = false;

  bool operator==(const TreeAttribute& other) const {
    return name == other.name && type == other.type && cumulative == other.cumulative;
  }
};

/// "number", "string" or "boolean".
inline const char* attributeTypeName(AttributeType type) {
  switch (type) {
    case AttributeType::NUMBER:
      return "number";
    case AttributeType::BOOLEAN:
      return "boolean";
    case AttributeType::STRING:
      break;
  }
  return "string";
}

}  // namespace vornis
