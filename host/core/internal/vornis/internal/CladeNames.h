#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vornis {

class Graph;

/// The names shown for the inner nodes of a tree that the data left
/// unnamed, as phylogenies leave most of theirs: the labels of the first
/// and last tips below the node, in child order, and its number of tips,
/// "Homo sapiens … Pan paniscus, 12 tips". Every place that shows a name
/// (the navigator's labels, the status path, the depth bar, the children
/// list, `state`) reads "viewLabel", so the step writes the name there, once,
/// and marks those nodes in the BooleanProperty "viewCladeName": what the
/// data said of them (an empty label) stays known, and the search, which
/// looks for the data's names, passes over them.
class CladeNames {
 public:
  /// "First … Last, N tips"; "Name, 1 tip" for one tip; "N tips" when the
  /// tips have no names. Counts carry thousands separators ("3,737 tips").
  static std::string name(std::string_view firstTip, std::string_view lastTip, std::uint64_t tips);

  /// Names every inner node of graph (a root graph, a tree) whose
  /// "viewLabel" is empty, or, with numbersAreUnnamed, a number (the
  /// support values Newick writes where a name would go, kept as the
  /// "support" attribute). Nothing happens to a graph that is not a tree.
  /// Returns the number of nodes named. O(n) time, 16 bytes per node while
  /// it runs, then the names' characters.
  static unsigned apply(Graph* graph, bool numbersAreUnnamed);
};

}  // namespace vornis
