#pragma once

namespace vornis {

class AttributeTable;

/// What an importer is asked for beyond the tree.
struct ImportContext {
  /// False: the source's attributes are not read (structure and labels only).
  bool keepAttributes = true;
  /// A table to join onto the tree before its graph is built; null: none.
  const AttributeTable* table = nullptr;
};

}  // namespace vornis
