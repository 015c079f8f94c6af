#include <vornis/WeightedIcicleLayout.h>

#include <vornis/PluginProgress.h>
#include <algorithm>
#include <cmath>

namespace vornis {

namespace {
// The progress is asked once per this many steps (a power of two).
constexpr uint64_t STEPS_PER_QUESTION = 1u << 16;
// Steps per node, as TidyTreeLayout counts them: reading the graph and the
// breadth-first copy (its own), then the weights and the spans (ours).
constexpr uint64_t PASSES = 4;
constexpr uint64_t OURS = 2;

// A weight as it counts: NaN stays NaN (the children's sum), what is not a
// finite positive number is nothing.
double cleaned(double weight) {
  if (std::isnan(weight)) return weight;
  return std::isfinite(weight) && weight > 0 ? weight : 0.0;
}
}  // namespace

bool WeightedIcicleLayout::setGraph(const Graph* graph) {
  computed = false;
  return tidy.setGraph(graph);
}

void WeightedIcicleLayout::setParents(const std::vector<uint32_t>& parent) {
  computed = false;
  tidy.setParents(parent);
}

void WeightedIcicleLayout::setProgress(PluginProgress* watcher) {
  progress = watcher;
  tidy.setProgress(watcher);
}

bool WeightedIcicleLayout::keepGoing(uint64_t step) const {
  if (!progress || (step & (STEPS_PER_QUESTION - 1)) != 0) return true;
  const uint64_t total = PASSES * std::max<uint64_t>(tidy.numberOfNodes(), 1);
  return progress->progress(static_cast<unsigned long>(std::min(step, total)),
                            static_cast<unsigned long>(total)) == ProgressState::CONTINUE;
}

// The forest's levels are runs of breadth-first positions (the first is the
// invisible root's): known once the forest is set, before any placement.
uint32_t WeightedIcicleLayout::numberOfLevels() const {
  const std::size_t runs = tidy.levelBegin.size();
  return runs >= 2 ? static_cast<uint32_t>(runs - 2) : 0;
}

double WeightedIcicleLayout::height() const {
  const uint32_t levels = numberOfLevels();
  if (!computed || levels == 0) return 0.0;
  return levels * gaps.rowHeight + (levels - 1) * gaps.rowGap;
}

// Children come after their parent in breadth-first order, so one backward
// scan finishes every subtree before its root. Without weights (or when the
// ones given weigh nothing in all) each node counts one.
std::vector<double> WeightedIcicleLayout::subtreeWeights(bool& counted) const {
  const uint32_t n = tidy.numberOfNodes();
  std::vector<double> weight(std::size_t(n) + 1, 0.0), below(std::size_t(n) + 1, 0.0);
  const std::vector<uint32_t>& parent = tidy.bfsParent;
  counted = weights.empty();
  for (int pass = 0; pass < 2; ++pass) {
    std::fill(below.begin(), below.end(), 0.0);
    for (uint32_t p = n; p >= 1; --p) {
      const uint32_t index = tidy.order[p - 1];
      double w = counted ? below[p] + 1.0
                         : cleaned(index < weights.size() ? weights[index] : std::nan(""));
      if (std::isnan(w)) w = below[p];
      weight[p] = w;
      below[parent[p]] += w;
    }
    weight[0] = below[0];
    if (counted || weight[0] > 0) break;
    counted = true;  // nothing weighs anything: count the nodes instead
  }
  return weight;
}

bool WeightedIcicleLayout::compute() {
  computed = false;
  const uint32_t n = tidy.numberOfNodes();
  const uint32_t total = n + 1;
  const uint64_t start = OURS * uint64_t(n);
  if (!keepGoing(start & ~(STEPS_PER_QUESTION - 1))) return false;
  if (!givenLeft.empty()) {
    placeGiven();
    return true;
  }
  bool counted = false;
  const std::vector<double> weight = subtreeWeights(counted);
  if (!keepGoing((start + n) & ~(STEPS_PER_QUESTION - 1))) return false;
  left.assign(total, 0.0);
  span.assign(total, 0.0);
  span[0] = std::max(0.0, gaps.width);
  const std::vector<uint32_t>& childBegin = tidy.childBegin;
  // Forward: a node's span is known before its children's, which share it.
  for (uint32_t v = 0; v < total; ++v) {
    if (v > 0 && !keepGoing(start + uint64_t(n) + v)) {
      left.clear();
      span.clear();
      return false;
    }
    const uint32_t first = childBegin[v], end = childBegin[v + 1];
    if (first >= end) continue;
    double children = 0;
    for (uint32_t c = first; c < end; ++c) children += weight[c];
    // Counted nodes fill their parent; weighed ones leave it its own share.
    const double share = counted ? children : std::max(weight[v], children);
    double x = left[v];
    for (uint32_t c = first; c < end; ++c) {
      const double width =
          children > 0 ? span[v] * (weight[c] / share) : span[v] / double(end - first);
      left[c] = x;
      span[c] = width;
      x += width;
    }
  }
  computed = true;
  return true;
}

void WeightedIcicleLayout::placeGiven() {
  const uint32_t n = tidy.numberOfNodes();
  left.assign(n + 1, 0.0);
  span.assign(n + 1, 0.0);
  span[0] = std::max(0.0, gaps.width);
  for (uint32_t p = 1; p <= n; ++p) {
    const uint32_t i = tidy.order[p - 1];
    if (i >= givenLeft.size() || i >= givenWidth.size()) continue;
    left[p] = givenLeft[i] * gaps.width;
    span[p] = givenWidth[i] * gaps.width;
  }
  computed = true;
}

}  // namespace vornis
