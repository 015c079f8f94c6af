#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Node.h>
#include <vornis/detail/ValueStore.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace vornis {

class DoubleProperty;
class LayoutProperty;
class PluginProgress;
class SizeProperty;
class TidyTreeLayout;
class WeightedIcicleLayout;

/// The shape of a graph as the breadth-first pass of its tidy layout found
/// it: whether it is a tree, its root, its number of levels, each node's
/// level, height and number of descendants, and the box of each node's
/// subtree as the layout draws it. The layout's breadth-first arrays are the tree's levels, so all
/// of it comes from one backward scan of them, not from another sweep of the graph.
///
/// A shape is kept with its graph (Graph::keepShape) until the graph's
/// structure changes; whatever would sweep the graph for the same answers
/// reads it instead: TreeTest::isTree, the algorithms "Depth" and "Dag
/// Level", GraphLevels, Graph::getSource, SubtreeExtents and the counts of
/// SubtreeTotals.
///
/// Memory, by node id: 12 bytes for the levels, heights and descendant
/// counts of a tree; for
/// the subtree boxes 8 bytes where every node has the same size and
/// rotation (the common case), 24 otherwise. A graph that is not a tree
/// keeps its number of levels only.
///
/// Built on any thread from a layout no other thread uses; once kept, read
/// on the graph's thread.
class TreeShape {
 public:
  /// The level and height of an id that is no node of the tree.
  static constexpr uint32_t NO_LEVEL = node::INVALID_ID;

  /// The shape of the graph tidy laid out (setGraph and compute done; the
  /// ids are those of tidy.nodeAt). Null when progress stopped it.
  static std::unique_ptr<TreeShape> ofLayout(const TidyTreeLayout& tidy,
                                             PluginProgress* progress = nullptr);

  /// Adds the box of every node's subtree as drawn with layout, size and
  /// rotation, where layout holds tidy's positions as the hierarchy view
  /// stores them (the floats of x and y, z = 0): the boxes are computed
  /// from tidy, so they may be made before layout is written. size and
  /// rotation may be null, as for computeBoundingBox; they are read only.
  /// Nothing is added for a graph that is not a tree, for a value that is
  /// not a finite number, or when progress stops it (false then). O(n).
  bool addExtents(const TidyTreeLayout& tidy, const LayoutProperty* layout,
                  const SizeProperty* size, const DoubleProperty* rotation,
                  PluginProgress* progress = nullptr);
  /// ofLayout and addExtents in one, the levels and the boxes made side by
  /// side on two threads (progress is asked from the calling one only).
  static std::unique_ptr<TreeShape> ofDrawing(const TidyTreeLayout& tidy,
                                              const LayoutProperty* layout,
                                              const SizeProperty* size,
                                              const DoubleProperty* rotation,
                                              PluginProgress* progress = nullptr);

  /// The same for the bars of an icicle (its forest() made the shape),
  /// where layout holds its centres and size its bars: a subtree's box is
  /// its root's bar in x (the children lie inside it) and its levels in y.
  /// Nothing is added for a graph that is not a tree, for turned nodes
  /// (a rotation that is not 0 everywhere) or when progress stops it. O(n).
  bool addExtents(const WeightedIcicleLayout& icicle, const LayoutProperty* layout,
                  const SizeProperty* size, const DoubleProperty* rotation,
                  PluginProgress* progress = nullptr);

  bool isTree() const { return tree; }
  /// The root of a tree; invalid for any other graph.
  node root() const { return rootNode; }
  /// What GraphLevels::numberOfLevels counts: 1 + the largest distance
  /// from the nearest source (0 for an empty graph).
  unsigned int numberOfLevels() const { return levelCount; }
  /// On a tree, n's distance from the root (its "Dag Level") and the
  /// longest path from n down to a leaf (its "Depth"); NO_LEVEL for an id
  /// of no node and for every node of another graph. O(1).
  uint32_t levelOf(node n) const { return n.id < levelById.size() ? levelById[n.id] : NO_LEVEL; }
  uint32_t heightOf(node n) const { return n.id < heightById.size() ? heightById[n.id] : NO_LEVEL; }
  /// On a tree, the number of nodes below n; NO_LEVEL as levelOf. O(1).
  uint32_t descendantsOf(node n) const {
    return n.id < descendantsById.size() ? descendantsById[n.id] : NO_LEVEL;
  }
  /// Every node's level (height) as a double, by node id, as a dense
  /// store with that default for the ids of no node: the values the
  /// algorithms write. O(id range).
  ValueStore<double> levelValues(double defaultValue) const;
  ValueStore<double> heightValues(double defaultValue) const;

  /// Whether subtree boxes are kept for these three properties and still
  /// hold: the graph's keeper drops them when a node value of one of the
  /// three changes. O(1).
  bool hasExtents(const LayoutProperty* layout, const SizeProperty* size,
                  const DoubleProperty* rotation) const;
  /// What computeBoundingBox gives for n and every node below it (no
  /// edges), with the properties of hasExtents; the invalid box for an id
  /// of no node. O(1).
  BoundingBox subtreeBox(node n) const;

 private:
  friend class ShapeKeeper;  // drops the boxes when the drawing changes

  /// The node ids of tidy's positions (1 to n, 0 unused) and one more
  /// than the largest.
  struct Ids {
    std::vector<uint32_t> ofPosition;
    uint32_t bound = 0;
  };
  static Ids idsOfPositions(const TidyTreeLayout& tidy);
  /// The shape without levels yet: tree or not, root, level count.
  static std::unique_ptr<TreeShape> outline(const TidyTreeLayout& tidy);
  bool addLevels(const TidyTreeLayout& tidy, const Ids& ids, PluginProgress* progress);
  bool addExtents(const TidyTreeLayout& tidy, const Ids& ids, const LayoutProperty* layout,
                  const SizeProperty* size, const DoubleProperty* rotation,
                  PluginProgress* progress);
  ValueStore<double> valuesOf(const std::vector<uint32_t>& byId, double defaultValue) const;
  bool addUniformExtents(const TidyTreeLayout& tidy, const Ids& ids, float hx, float hy, float hz,
                         PluginProgress* progress);
  bool addBoxes(const TidyTreeLayout& tidy, const Ids& ids, const SizeProperty* size,
                const DoubleProperty* rotation, PluginProgress* progress);

  bool tree = false;
  node rootNode;
  unsigned int levelCount = 0;
  std::vector<uint32_t> levelById, heightById, descendantsById;  // NO_LEVEL: no node

  // Subtree boxes: with one size and rotation for all nodes, the x range of
  // the centres below each node, and the y of each level (a subtree spans
  // its node's level down to its deepest); otherwise whole boxes.
  const LayoutProperty* extentsLayout = nullptr;
  const SizeProperty* extentsSize = nullptr;
  const DoubleProperty* extentsRotation = nullptr;
  bool extentsCurrent = false;
  bool uniformExtents = false;
  float halfX = 0, halfY = 0, halfZ = 0;
  std::vector<float> minX, maxX;   // by id, uniform boxes
  std::vector<float> levelY;       // by level, uniform boxes
  std::vector<BoundingBox> boxes;  // by id, otherwise
};

}  // namespace vornis
