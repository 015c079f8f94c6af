#pragma once
#include <vornis/Node.h>
#include <vornis/TidyTreeLayout.h>
#include <cstdint>
#include <vector>

namespace vornis {

class Graph;
class PluginProgress;

/// An icicle drawing of a rooted forest by weight: the levels are rows, top
/// down, and each node is a bar spanning a width proportional to the weight
/// of its subtree; a node's children lie side by side inside its span, in
/// their order, from its left edge. So a person sees at once what takes
/// the room: the widths of a root's children of weights 1, 2 and 5 are in
/// those ratios.
///
/// Weights are the subtrees' (a folder's size, a summed attribute), given
/// per index (setSubtreeWeights): a weight that is NaN is the sum of the
/// node's children's (a "K others" group holds what its members hold); one
/// that is negative or infinite counts as 0. Where the children weigh
/// more than their parent (hard links counted once above them) they share
/// the parent's span in proportion; where they weigh less, the rest of the
/// span stays empty on the right (the parent's own share, as a folder's own
/// bytes); where they weigh nothing at all, they share the span equally.
/// Without weights (or when the ones given weigh nothing in all) a subtree
/// weighs its number of nodes (descendants + 1) and children fill their
/// parent's span, in proportion to their counts.
/// Roots are side by side as if they were children of one invisible node.
///
/// The forest is read as TidyTreeLayout reads it (forest(): its
/// breadth-first arrays, which TreeShape takes the levels from); the
/// placement is two scans of them, one backward for the weights and one
/// forward for the spans: O(n), nothing recursive.
///
/// Long runs can be watched and stopped as TidyTreeLayout's: with a
/// progress, setGraph and compute ask it now and then and stop, returning
/// false, when it answers other than CONTINUE. Used by one thread at a time.
class WeightedIcicleLayout {
 public:
  /// The drawing's dimensions, in world units.
  struct Spacing {
    double width = 1000.0;    // the roots' spans together
    double rowHeight = 20.0;  // a bar's height
    double rowGap = 4.0;      // between the bars of neighbouring levels
  };

  WeightedIcicleLayout() = default;

  /// The forest of a graph's out-edges, as TidyTreeLayout::setGraph: index
  /// i is the graph's i-th node (nodeAt). False when the progress stopped it.
  bool setGraph(const Graph* graph);
  /// The forest of a parent table, as TidyTreeLayout::setParents.
  void setParents(const std::vector<uint32_t>& parent);
  node nodeAt(uint32_t i) const { return tidy.nodeAt(i); }
  uint32_t numberOfNodes() const { return tidy.numberOfNodes(); }

  /// The weight of each index's subtree; an index beyond the vector weighs
  /// as NaN does (the sum of its children's). Empty: descendants + 1.
  void setSubtreeWeights(std::vector<double> byIndex) { weights = std::move(byIndex); }
  /// Bars given instead of computed (a store's, laid out ahead of time):
  /// per index the left edge and the width as shares of the whole width
  /// (0 .. 1). compute() then places each bar there and reads no weights.
  /// Both empty: computed from the weights.
  void setGivenSpans(std::vector<double> leftByIndex, std::vector<double> widthByIndex) {
    givenLeft = std::move(leftByIndex);
    givenWidth = std::move(widthByIndex);
  }
  void setSpacing(const Spacing& spacing) { gaps = spacing; }
  const Spacing& spacing() const { return gaps; }
  void setProgress(PluginProgress* watcher);

  /// Computes the spans. The first root starts at x = 0; the top row's
  /// centre is at y = 0 and each level lies a row height and a gap lower.
  /// False when the progress stopped it (nothing is computed then).
  bool compute();
  bool isComputed() const { return computed; }

  /// Calls f(index, x, y, width, height) for every index, in breadth-first
  /// order, after compute(): x and y are the bar's centre.
  template <typename F>
  void forEachPlacement(F&& f) const;
  /// The number of levels; the y of a level's centre.
  uint32_t numberOfLevels() const;
  double levelY(uint32_t level) const { return -double(level) * (gaps.rowHeight + gaps.rowGap); }
  /// The whole drawing's extent: 0 to the width, and its height.
  double width() const { return computed ? gaps.width : 0.0; }
  double height() const;

  /// The breadth-first forest the placement follows.
  const TidyTreeLayout& forest() const { return tidy; }

 private:
  friend class TreeShape;  // reads the spans by position

  bool keepGoing(uint64_t step) const;
  /// compute() with the given spans.
  void placeGiven();
  /// Each position's subtree weight (position 0: the invisible root's).
  /// counted: whether the weights are node counts (none were given, or
  /// the ones given weigh nothing in all).
  std::vector<double> subtreeWeights(bool& counted) const;

  TidyTreeLayout tidy;  // its breadth-first arrays only; never computed
  Spacing gaps;
  std::vector<double> weights;
  std::vector<double> givenLeft, givenWidth;
  PluginProgress* progress = nullptr;
  bool computed = false;
  // By breadth-first position (0: the invisible root): the span's left edge and width.
  std::vector<double> left, span;
};

template <typename F>
void WeightedIcicleLayout::forEachPlacement(F&& f) const {
  if (!computed) return;
  const std::vector<uint32_t>& levels = tidy.levelBegin;
  for (std::size_t d = 1; d + 1 < levels.size(); ++d) {
    const double y = levelY(static_cast<uint32_t>(d - 1));
    for (uint32_t p = levels[d]; p < levels[d + 1]; ++p)
      f(tidy.order[p - 1], left[p] + span[p] / 2, y, span[p], gaps.rowHeight);
  }
}

}  // namespace vornis
