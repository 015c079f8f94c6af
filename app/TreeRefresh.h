#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vornis {

class Graph;
class LoadProgress;
class Viewer;

/// Reads the viewer's input again (a folder that changed on disk, a file
/// rewritten) and puts the user back where they were: the centre, the
/// highlighted child and the history are kept by path (SavedPlace,
/// NavigationHistory), each falling back to its nearest ancestor that
/// still exists. It tells what changed by comparing the two trees' paths
/// (a hash per node, O(n log n)): nodes added, nodes removed.
class TreeRefresh {
 public:
  struct Outcome {
    unsigned added = 0;
    unsigned removed = 0;
    /// False when the centre is gone and its nearest ancestor is shown.
    bool centreKept = true;
    /// "12 added, 3 removed" (", nothing changed", the centre's fate).
    std::string summary;
  };

  /// False with a message when the input cannot be read again (standard
  /// input), cannot be read now or the reading was cancelled; what was shown
  /// then stays.
  static bool run(Viewer& viewer, Outcome& outcome, std::string& error,
                  LoadProgress* progress = nullptr);

  /// One hash per node of graph's tree (labels from the root), sorted: two
  /// trees' nodes added and removed are the differences of these multisets.
  static std::vector<std::uint64_t> pathHashes(const Graph* graph);
  /// How many of after are not in before (added) and of before not in after.
  static void compare(const std::vector<std::uint64_t>& before,
                      const std::vector<std::uint64_t>& after, unsigned& added, unsigned& removed);
};

}  // namespace vornis
