#pragma once
#include <vornis/Node.h>
#include <vornis/detail/ValueStore.h>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeSet.h"

namespace vornis {

class Graph;
struct ImportResult;

/// A tree gathered by a parser: per node, in node order, its parent index
/// (node::INVALID_ID for the root) and its label, and the attributes indexed by
/// node. assembleTree() turns it into a graph in one go through the bulk
/// operations.
struct TreeAssembly {
  std::vector<unsigned> parents;
  std::vector<std::string> labels;
  AttributeSet attributes;

  unsigned size() const { return static_cast<unsigned>(parents.size()); }
  unsigned addNode(unsigned parent) {
    parents.push_back(parent);
    labels.emplace_back();
    return size() - 1;
  }
};

/// A new graph with one node per entry (in entry order) and an edge parent
/// -> child for each non-root entry (grouped by parent, each node's children
/// in entry order), "viewLabel" holding the labels and a property per
/// attribute, listed in result.attributes. The tree's labels and attributes
/// are consumed.
Graph* assembleTree(TreeAssembly& tree, ImportResult& result);

/// The same from a parent table and the labels already in a text store
/// indexed by entry (table formats, which free their rows first).
Graph* assembleTree(const std::vector<unsigned>& parents, ValueStore<std::string>&& labels,
                    AttributeSet& attributes, ImportResult& result);

}  // namespace vornis
