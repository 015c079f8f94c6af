#pragma once
#include <string>

namespace vornis {

class Graph;
class TreeAttributes;
class TreeIndex;

/// Orders every node's children of the shown tree by a key, through
/// ChildOrder (the graph's own order of out-edges, which the layout, the
/// navigator and the renderer follow). Keys, as `--sort-by` takes them:
///   "" or "input"   the input order (the importer's);
///   "name"          the labels ("viewLabel"), without case, numbers by
///                   their value ("file2" before "file10");
///   ATTR            an attribute: numbers by value (an additive one by its
///                   subtree total: a folder by its size), texts as names,
///                   booleans false first;
///   -KEY            the same, descending.
/// Every sort is stable from the input order: equal keys keep it, and a
/// node without a value (NaN) goes last either way. O(n log d) for n nodes
/// and a largest number of children d (texts: plus their comparisons).
class ChildSorting {
 public:
  /// Sorts graph's children by key. False, changing nothing, with a message
  /// naming the key and listing the attributes, for an unknown key.
  static bool apply(Graph* graph, const TreeIndex& tree, const TreeAttributes& attributes,
                    const std::string& key, std::string& error);
  /// Whether key names something apply() can sort by (a message otherwise).
  static bool valid(const TreeAttributes& attributes, const std::string& key, std::string& error);
};

}  // namespace vornis
