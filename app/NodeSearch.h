#pragma once
#include <vornis/Node.h>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;

/// Finds nodes by a part of their label: a substring match without case
/// over "viewLabel". The labels are folded once, when the search is built,
/// into one buffer (each followed by a '\0'), so that a query is one pass of
/// a fast substring search over that buffer instead of a comparison per
/// character and label (glibc memmem).
class NodeSearch {
 public:
  struct Result {
    unsigned count = 0;       ///< every node that matches
    std::vector<node> first;  ///< the first matches in node order, at most `limit`
  };

  NodeSearch() = default;
  /// Indexes the labels of graph's nodes, in node order.
  explicit NodeSearch(const Graph* graph);
  /// The same over labels given directly (node i has labels[i]); for tests and benchmarks.
  explicit NodeSearch(const std::vector<std::string>& labels);

  /// The nodes whose label contains text, ignoring case. An empty text matches nothing.
  Result find(const std::string& text, unsigned limit = 10) const;

  /// text folded as labels are: Unicode simple case folding.
  static std::string fold(std::string_view text);

 private:
  void add(node n, std::string_view label);

  std::string folded;          // every folded label followed by '\0'
  std::vector<size_t> starts;  // where label i begins in folded
  std::vector<node> nodes;     // node of label i
};

}  // namespace vornis
