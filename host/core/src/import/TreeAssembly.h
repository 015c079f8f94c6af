#pragma once
#include <vornis/Node.h>
#include <vornis/detail/ValueStore.h>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;

/// A tree gathered by a parser: per node, in node order, its parent index
/// (NO_PARENT for the root), its label, and optionally one number.
/// assemble() turns it into a graph in one go through the bulk operations.
struct TreeAssembly {
  /// The root's parent: the invalid id, by convention.
  static constexpr unsigned NO_PARENT = node::INVALID_ID;

  std::vector<unsigned> parents;
  std::vector<std::string> labels;
  /// Empty, or one value per node for the property valueName.
  std::vector<double> values;
  std::string valueName;

  unsigned size() const { return static_cast<unsigned>(parents.size()); }
  unsigned addNode(unsigned parent) {
    parents.push_back(parent);
    labels.emplace_back();
    if (!valueName.empty()) values.push_back(0.0);
    return size() - 1;
  }
};

/// A new graph with one node per entry (in entry order) and an edge parent
/// -> child for each non-root entry (grouped by parent, each node's children
/// in entry order), "viewLabel" holding the labels and valueName the
/// values, when set.
Graph* assembleTree(const TreeAssembly& tree);

/// The same from a parent table and the labels already in a text store
/// indexed by entry (table formats, which free their rows first).
Graph* assembleTree(const std::vector<unsigned>& parents, ValueStore<std::string>&& labels);

}  // namespace vornis
