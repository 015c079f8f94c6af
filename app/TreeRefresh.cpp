/*
 * Reads the viewer's input again and reports how many nodes came and went. Each node is reduced to
 * a hash of its labels from the root down, so two loads can be compared without matching node ids.
 * A renamed node therefore counts as one removed and one added, and so does each node below it.
 */
#include "TreeRefresh.h"

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <string_view>

#include "NavigationHistory.h"
#include "SavedPlace.h"
#include "Viewer.h"

namespace vornis {
namespace {

// Mixing at each level makes the order of labels matter: with a plain xor, a/b and b/a would hash
// alike.
std::uint64_t mix(std::uint64_t x) {  // splitmix64's finaliser
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t textHash(std::string_view text) {  // FNV-1a
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The unsigned char keeps bytes above 127 from being sign-extended into the high bits.
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

}  // namespace

std::vector<std::uint64_t> TreeRefresh::pathHashes(const Graph* graph) {
  std::vector<std::uint64_t> hashes;
  if (!graph || graph->numberOfNodes() == 0) return hashes;
  const auto* labels = dynamic_cast<const StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  auto label = [&](node n) { return labels ? labels->getNodeView(n) : std::string_view(); };
  node root = graph->getSource();
  if (!root.isValid()) return hashes;
  hashes.reserve(graph->numberOfNodes());
  // Breadth first from the root: a node's hash folds its label into its parent's.
  std::vector<std::pair<node, std::uint64_t>> level{{root, mix(textHash(label(root)))}};
  std::vector<std::pair<node, std::uint64_t>> next;
  while (!level.empty()) {
    next.clear();
    for (const auto& [n, h] : level) {
      // Siblings with the same label give equal hashes, and each is kept, so duplicates are
      // counted.
      hashes.push_back(h);
      forEach(graph->getOutNodes(n),
              [&](node child) { next.emplace_back(child, mix(h ^ textHash(label(child)))); });
    }
    level.swap(next);
    // A graph that is not a tree could cycle: no more levels than nodes.
    if (hashes.size() > graph->numberOfNodes()) break;
  }
  // compare() walks both lists in step and needs them in ascending order.
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

void TreeRefresh::compare(const std::vector<std::uint64_t>& before,
                          const std::vector<std::uint64_t>& after, unsigned& added,
                          unsigned& removed) {
  // For before 2, 5, 5, 9 and after 2, 5, 7, the second 5 and the 9 are removed and the 7 is
  // added.
  added = removed = 0;
  auto b = before.begin(), a = after.begin();
  while (b != before.end() && a != after.end()) {
    if (*b == *a) {
      ++b, ++a;
    } else if (*b < *a) {
      ++removed, ++b;
    } else {
      ++added, ++a;
    }
  }
  removed += static_cast<unsigned>(before.end() - b);
  added += static_cast<unsigned>(after.end() - a);
}

bool TreeRefresh::run(Viewer& viewer, Outcome& outcome, std::string& error,
                      LoadProgress* progress) {
  const std::string input = viewer.inputPath();
  if (input == "-") {
    error = "standard input cannot be read again";
    return false;
  }
  // The hashes, the place and the centre's name are taken before open() loads the input again.
  const std::vector<std::uint64_t> before = pathHashes(viewer.graph());
  const SavedPlace place = SavedPlace::of(viewer);
  const std::string centreName = place.empty() ? std::string() : place.centrePath().labels().back();
  {
    // Reading again and coming back are no steps of the history.
    NavigationHistory::Pause quiet(viewer.history());
    if (!viewer.open(input, error, progress)) return false;
    bool exact = true;
    place.restore(viewer, &exact);
    outcome.centreKept = place.empty() || exact;
  }
  compare(before, pathHashes(viewer.graph()), outcome.added, outcome.removed);
  // Only labels and their nesting are compared: a node whose size alone changed still gives
  // "nothing changed".
  outcome.summary = outcome.added == 0 && outcome.removed == 0
                        ? "nothing changed"
                        : std::to_string(outcome.added) + " added, " +
                              std::to_string(outcome.removed) + " removed";
  if (!outcome.centreKept)
    outcome.summary += "; \"" + centreName + "\" is gone, its nearest ancestor is shown";
  return true;
}

}  // namespace vornis
