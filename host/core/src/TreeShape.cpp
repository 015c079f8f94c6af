#include <vornis/TreeShape.h>

#include <vornis/DoubleProperty.h>
#include <vornis/LayoutProperty.h>
#include <vornis/PluginProgress.h>
#include <vornis/SizeProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/WeightedIcicleLayout.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "NodeExtent.h"

namespace vornis {

namespace {

// The progress is asked once per this many positions (a power of two).
constexpr uint32_t STEPS_PER_QUESTION = 1u << 16;

bool keepGoing(PluginProgress* progress, uint64_t step, uint64_t total) {
  if (!progress || (step & (STEPS_PER_QUESTION - 1)) != 0) return true;
  return progress->progress(static_cast<unsigned long>(step),
                            static_cast<unsigned long>(std::max<uint64_t>(total, 1))) ==
         ProgressState::CONTINUE;
}

// Stops with the calling thread's progress: asked from another thread, it
// only reads a flag that thread sets.
class StopFlag : public PluginProgress {
 public:
  explicit StopFlag(const std::atomic<bool>& stop) : stop(stop) {}
  ProgressState progress(unsigned long, unsigned long) override { return state(); }
  ProgressState state() const override {
    return stop.load() ? ProgressState::CANCEL : ProgressState::CONTINUE;
  }

 private:
  const std::atomic<bool>& stop;
};

// From this many nodes on, the values found by position are written by id
// (at random places) on several threads.
constexpr uint32_t PARTS_FROM = 1u << 18;
constexpr uint32_t PARTS = 4;

// Calls write(p) for every position p in [1, n], in parts side by side when
// n is large. The calling thread's part asks the progress (as steps from
// `done` of `total`), the others stop when it says to.
template <typename Write>
bool writeByPosition(uint32_t n, PluginProgress* progress, uint64_t done, uint64_t total,
                     Write write) {
  const uint32_t parts = n >= PARTS_FROM ? PARTS : 1;
  const uint32_t step = (n + parts - 1) / parts;
  std::atomic<bool> stop{false};
  auto part = [&](uint32_t first, uint32_t end) {
    for (uint32_t p = first; p < end; ++p) {
      if ((p & (STEPS_PER_QUESTION - 1)) == 0 && stop.load()) return;
      write(p);
    }
  };
  std::vector<std::thread> helpers;
  for (uint32_t k = 1; k < parts; ++k)
    helpers.emplace_back(part, 1 + k * step, 1 + std::min(n, (k + 1) * step));
  for (uint32_t p = 1; p <= std::min(n, step) && !stop.load(); ++p) {
    if (progress && (p & (STEPS_PER_QUESTION - 1)) == 0 &&
        progress->progress(static_cast<unsigned long>(done + uint64_t(p) * parts),
                           static_cast<unsigned long>(std::max<uint64_t>(total, 1))) !=
            ProgressState::CONTINUE)
      stop.store(true);
    write(p);
  }
  for (std::thread& helper : helpers) helper.join();
  return !stop.load();
}

bool finite(float x) {
  return std::isfinite(x);
}

// Coordinate by coordinate, as SubtreeExtents unites a child's box into its parent's.
void unite(BoundingBox& box, const BoundingBox& other) {
  box.min = Coord(std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y),
                  std::min(box.min.z, other.min.z));
  box.max = Coord(std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y),
                  std::max(box.max.z, other.max.z));
}

}  // namespace

TreeShape::Ids TreeShape::idsOfPositions(const TidyTreeLayout& tidy) {
  const uint32_t n = tidy.numberOfNodes();
  // A layout of a graph numbers its nodes by index (nodeAt); one of a
  // parent table or of child lists takes the index as the id.
  const bool ofGraph = tidy.graphNodes > 0;
  Ids ids;
  ids.ofPosition.assign(std::size_t(n) + 1, node::INVALID_ID);
  for (uint32_t p = 1; p <= n; ++p) {
    const uint32_t index = tidy.order[p - 1];
    ids.ofPosition[p] = ofGraph ? tidy.nodeAt(index).id : index;
    ids.bound = std::max(ids.bound, ids.ofPosition[p] + 1);
  }
  return ids;
}

std::unique_ptr<TreeShape> TreeShape::outline(const TidyTreeLayout& tidy) {
  auto shape = std::make_unique<TreeShape>();
  const std::size_t levelStarts = tidy.levelBegin.size();
  shape->levelCount = levelStarts >= 2 ? static_cast<unsigned int>(levelStarts - 2) : 0;
  shape->tree = tidy.isTree() && tidy.numberOfNodes() > 0;
  return shape;
}

std::unique_ptr<TreeShape> TreeShape::ofLayout(const TidyTreeLayout& tidy,
                                               PluginProgress* progress) {
  std::unique_ptr<TreeShape> shape = outline(tidy);
  if (shape->tree && !shape->addLevels(tidy, idsOfPositions(tidy), progress)) return nullptr;
  return shape;
}

std::unique_ptr<TreeShape> TreeShape::ofDrawing(const TidyTreeLayout& tidy,
                                                const LayoutProperty* layout,
                                                const SizeProperty* size,
                                                const DoubleProperty* rotation,
                                                PluginProgress* progress) {
  std::unique_ptr<TreeShape> shape = outline(tidy);
  if (!shape->tree) return shape;
  const Ids ids = idsOfPositions(tidy);
  // The levels and the boxes write members of their own: side by side.
  std::atomic<bool> stop{false};
  StopFlag stopped(stop);
  TreeShape* drawn = shape.get();
  std::thread boxes([&] { drawn->addExtents(tidy, ids, layout, size, rotation, &stopped); });
  const bool levelled = shape->addLevels(tidy, ids, progress);
  if (!levelled) stop.store(true);
  boxes.join();
  return levelled ? std::move(shape) : nullptr;
}

// Levels come with the breadth-first positions (each level is a run of
// them); heights and descendant counts from one backward scan, in which
// every child comes before its parent.
bool TreeShape::addLevels(const TidyTreeLayout& tidy, const Ids& ids, PluginProgress* progress) {
  const uint32_t n = tidy.numberOfNodes();
  const std::vector<uint32_t>& levelBegin = tidy.levelBegin;
  const std::vector<uint32_t>& idOf = ids.ofPosition;
  rootNode = node(idOf[1]);
  std::vector<uint32_t> height(std::size_t(n) + 1, 0), below(std::size_t(n) + 1, 0);
  for (uint32_t p = n; p >= 1; --p) {
    if (!keepGoing(progress, n - p, 2 * uint64_t(n))) return false;
    const uint32_t parent = tidy.bfsParent[p];
    if (parent == 0) continue;
    height[parent] = std::max(height[parent], height[p] + 1);
    below[parent] += below[p] + 1;
  }
  levelById.assign(ids.bound, NO_LEVEL);
  heightById.assign(ids.bound, NO_LEVEL);
  descendantsById.assign(ids.bound, NO_LEVEL);
  // The level of each position, then every value by id.
  std::vector<uint32_t> levelOf(std::size_t(n) + 1, 0);
  for (std::size_t d = 1; d + 1 < levelBegin.size(); ++d)
    std::fill(levelOf.begin() + levelBegin[d], levelOf.begin() + levelBegin[d + 1],
              static_cast<uint32_t>(d - 1));
  return writeByPosition(n, progress, n, 2 * uint64_t(n), [&](uint32_t p) {
    levelById[idOf[p]] = levelOf[p];
    heightById[idOf[p]] = height[p];
    descendantsById[idOf[p]] = below[p];
  });
}

ValueStore<double> TreeShape::valuesOf(const std::vector<uint32_t>& values,
                                       double defaultValue) const {
  ValueStore<double> store(defaultValue);
  store.reserve(values.size(), static_cast<unsigned int>(values.size()));
  for (std::size_t id = 0; id < values.size(); ++id)
    if (values[id] != NO_LEVEL) store.set(static_cast<unsigned int>(id), double(values[id]));
  return store;
}

ValueStore<double> TreeShape::levelValues(double defaultValue) const {
  return valuesOf(levelById, defaultValue);
}

ValueStore<double> TreeShape::heightValues(double defaultValue) const {
  return valuesOf(heightById, defaultValue);
}

bool TreeShape::addExtents(const TidyTreeLayout& tidy, const LayoutProperty* layout,
                           const SizeProperty* size, const DoubleProperty* rotation,
                           PluginProgress* progress) {
  return addExtents(tidy, idsOfPositions(tidy), layout, size, rotation, progress);
}

bool TreeShape::addExtents(const TidyTreeLayout& tidy, const Ids& ids, const LayoutProperty* layout,
                           const SizeProperty* size, const DoubleProperty* rotation,
                           PluginProgress* progress) {
  extentsCurrent = false;
  minX.clear();
  maxX.clear();
  levelY.clear();
  boxes.clear();
  if (!tree || !layout || !tidy.computed || tidy.numberOfNodes() + 1 != tidy.bfsParent.size())
    return false;
  extentsLayout = layout;
  extentsSize = size;
  extentsRotation = rotation;
  // One size and one rotation for every node: only the default is held.
  const bool uniform = (!size || size->nodeStore().storedCount() == 0) &&
                       (!rotation || rotation->nodeStore().storedCount() == 0);
  bool added = false;
  if (uniform) {
    const Size s = size ? size->getNodeDefaultValue() : Size(0, 0, 0);
    float hx, hy;
    turnedHalfExtent(s.getW(), s.getH(), rotation ? rotation->getNodeDefaultValue() : 0.0, hx, hy);
    added = addUniformExtents(tidy, ids, hx, hy, std::fabs(s.getD()) / 2.f, progress);
  } else {
    added = addBoxes(tidy, ids, size, rotation, progress);
  }
  extentsCurrent = added;
  return added;
}

// Every node's box is its centre's give or take the same half extents, so
// a subtree's box is the range of its centres widened by them: x from the
// centres below the node, y from the node's level down to its subtree's
// deepest (levels go down the page), z the same for all.
bool TreeShape::addUniformExtents(const TidyTreeLayout& tidy, const Ids& ids, float hx, float hy,
                                  float hz, PluginProgress* progress) {
  if (!finite(hx) || !finite(hy) || !finite(hz)) return false;
  const uint32_t n = tidy.numberOfNodes();
  std::vector<float> levels;
  for (std::size_t d = 1; d < tidy.levelY.size(); ++d) {
    const float y = static_cast<float>(tidy.levelY[d]);
    if (!finite(y) || (!levels.empty() && y > levels.back())) return false;
    levels.push_back(y);
  }
  std::vector<float> low(std::size_t(n) + 1), high(std::size_t(n) + 1);
  for (uint32_t p = 1; p <= n; ++p) {
    low[p] = high[p] = static_cast<float>(tidy.prelim[p]);
    if (!finite(low[p])) return false;
  }
  for (uint32_t p = n; p >= 1; --p) {
    if (!keepGoing(progress, n - p, 2 * uint64_t(n))) return false;
    const uint32_t parent = tidy.bfsParent[p];
    if (parent == 0) continue;
    low[parent] = std::min(low[parent], low[p]);
    high[parent] = std::max(high[parent], high[p]);
  }
  minX.assign(ids.bound, 0.f);
  maxX.assign(ids.bound, 0.f);
  const bool written = writeByPosition(n, progress, n, 2 * uint64_t(n), [&](uint32_t p) {
    minX[ids.ofPosition[p]] = low[p];
    maxX[ids.ofPosition[p]] = high[p];
  });
  if (!written) return false;
  levelY.swap(levels);
  halfX = hx;
  halfY = hy;
  halfZ = hz;
  uniformExtents = true;
  return true;
}

// Sizes or rotations differ: each node's own box, united into its parent's
// from the deepest level up.
bool TreeShape::addBoxes(const TidyTreeLayout& tidy, const Ids& ids, const SizeProperty* size,
                         const DoubleProperty* rotation, PluginProgress* progress) {
  const uint32_t n = tidy.numberOfNodes();
  std::vector<BoundingBox> byPosition(std::size_t(n) + 1);
  const std::vector<uint32_t>& levelBegin = tidy.levelBegin;
  for (std::size_t d = 1; d + 1 < levelBegin.size(); ++d) {
    const float y = static_cast<float>(tidy.levelY[d]);
    for (uint32_t p = levelBegin[d]; p < levelBegin[d + 1]; ++p) {
      if (!keepGoing(progress, p, 3 * uint64_t(n))) return false;
      const Coord centre(static_cast<float>(tidy.prelim[p]), y, 0.f);
      expandByNodeAt(byPosition[p], centre, node(ids.ofPosition[p]), size, rotation);
      const BoundingBox& b = byPosition[p];
      if (!finite(b.min.x) || !finite(b.min.y) || !finite(b.min.z) || !finite(b.max.x) ||
          !finite(b.max.y) || !finite(b.max.z))
        return false;
    }
  }
  for (uint32_t p = n; p >= 1; --p) {
    if (!keepGoing(progress, uint64_t(n) + (n - p), 3 * uint64_t(n))) return false;
    const uint32_t parent = tidy.bfsParent[p];
    if (parent != 0) unite(byPosition[parent], byPosition[p]);
  }
  boxes.assign(ids.bound, BoundingBox());
  for (uint32_t p = 1; p <= n; ++p) {
    if (!keepGoing(progress, 2 * uint64_t(n) + p, 3 * uint64_t(n))) return false;
    boxes[ids.ofPosition[p]] = byPosition[p];
  }
  uniformExtents = false;
  return true;
}

bool TreeShape::addExtents(const WeightedIcicleLayout& icicle, const LayoutProperty* layout,
                           const SizeProperty* size, const DoubleProperty* rotation,
                           PluginProgress* progress) {
  extentsCurrent = false;
  minX.clear();
  maxX.clear();
  levelY.clear();
  boxes.clear();
  const TidyTreeLayout& forest = icicle.forest();
  const uint32_t n = forest.numberOfNodes();
  if (!tree || !layout || !icicle.isComputed() || icicle.left.size() != std::size_t(n) + 1)
    return false;
  if (rotation &&
      (rotation->nodeStore().storedCount() != 0 || rotation->getNodeDefaultValue() != 0))
    return false;
  extentsLayout = layout;
  extentsSize = size;
  extentsRotation = rotation;
  const float hy = static_cast<float>(icicle.spacing().rowHeight / 2);
  if (icicle.numberOfLevels() != levelCount) return false;
  for (uint32_t d = 0; d < icicle.numberOfLevels(); ++d)
    levelY.push_back(static_cast<float>(icicle.levelY(d)));
  const Ids ids = idsOfPositions(forest);
  minX.assign(ids.bound, 0.f);
  maxX.assign(ids.bound, 0.f);
  for (uint32_t p = 1; p <= n; ++p) {
    if (!keepGoing(progress, p, uint64_t(n))) {
      minX.clear();
      maxX.clear();
      levelY.clear();
      return false;
    }
    // The bars as the layout's floats draw them: centre give or take half the width.
    const uint32_t id = ids.ofPosition[p];
    const float centre = static_cast<float>(icicle.left[p] + icicle.span[p] / 2);
    const float half = static_cast<float>(icicle.span[p]) / 2.f;
    minX[id] = centre - half;
    maxX[id] = centre + half;
    if (!finite(minX[id]) || !finite(maxX[id])) return false;
  }
  halfX = 0.f;
  halfY = hy;
  halfZ = size ? std::fabs(size->getNodeDefaultValue().getD()) / 2.f : 0.f;
  uniformExtents = true;
  extentsCurrent = true;
  return true;
}

bool TreeShape::hasExtents(const LayoutProperty* layout, const SizeProperty* size,
                           const DoubleProperty* rotation) const {
  return extentsCurrent && layout && layout == extentsLayout && size == extentsSize &&
         rotation == extentsRotation;
}

BoundingBox TreeShape::subtreeBox(node n) const {
  const uint32_t level = levelOf(n);
  if (level == NO_LEVEL) return BoundingBox();
  if (!uniformExtents) return n.id < boxes.size() ? boxes[n.id] : BoundingBox();
  const uint32_t deepest = level + heightById[n.id];
  if (deepest >= levelY.size() || n.id >= minX.size()) return BoundingBox();
  BoundingBox box;
  box.min = Coord(minX[n.id] - halfX, levelY[deepest] - halfY, 0.f - halfZ);
  box.max = Coord(maxX[n.id] + halfX, levelY[level] + halfY, 0.f + halfZ);
  return box;
}

}  // namespace vornis
