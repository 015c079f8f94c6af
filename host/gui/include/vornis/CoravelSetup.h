#pragma once
#include <vornis/LayoutChoice.h>
#include <memory>

namespace vornis {

class CoravelView;
class GlGraphComposite;
class Graph;
class PluginProgress;

/// What the hierarchy view "Coravel" prepares for a graph before it shows
/// it, in steps, so that the long ones can run on another thread while the
/// GUI thread shows their progress and answers the user:
/// 1. the constructor (GUI thread) creates the properties the graph lacks
///    ("viewLayout", "viewSize", "viewRotation", "viewColor",
///    "viewBorderColor", "viewLabel"), with the view's defaults;
/// 2. layOut (any thread) lays the graph out with TidyTreeLayout (a node
///    whose BooleanProperty "viewGroup" is true, a "K others" group of a
///    DisplayTree, sits over its last child), or with WeightedIcicleLayout
///    when the choice is WEIGHTED, and from
///    the layout's breadth-first pass makes the graph's TreeShape (levels,
///    heights, subtree boxes): O(n), the bulk of the work; a phylogram
///    (LayoutChoice) then moves each node to the depth of its branch
///    lengths and its tips to columns (PhylogramLayout) and gives its inner
///    nodes marks half the node size ("viewSize"; the view draws its edges
///    as elbows), its subtree boxes left to SubtreeExtents;
/// 3. store (GUI thread) writes the positions into "viewLayout" (and the
///    icicle's bars into "viewSize"), keeps the
///    shape with the graph (Graph::keepShape) and makes the composite that
///    will draw it: O(1) for a root graph;
/// 4. buildArrays (any thread) builds that composite's renderer arrays:
///    O(n + m);
/// 5. CoravelView::show (GUI thread) puts the composite in the scene and
///    fits the camera.
/// Steps 2 to 4 touch only this graph, its properties and the composite:
/// nothing else may use them meanwhile, and the old graph stays on screen.
/// A setup abandoned part way is destroyed on the GUI thread; the graph
/// keeps what the done steps gave it.
class CoravelSetup {
 public:
  /// For a view of viewWidth x viewHeight pixels, whose size chooses the
  /// opening level gap (CoravelView::layoutGraph).
  CoravelSetup(Graph* graph, int viewWidth, int viewHeight,
               const LayoutChoice& choice = LayoutChoice());
  ~CoravelSetup();
  CoravelSetup(const CoravelSetup&) = delete;
  CoravelSetup& operator=(const CoravelSetup&) = delete;

  Graph* graph() const { return target; }
  /// After layOut: world units per unit of branch length of a phylogram
  /// (0 for the tidy layout, or a tree without lengths).
  double lengthScale() const;

  /// Step 2. progress (may be null) is asked every 65,536 nodes or so;
  /// false when it answered other than CONTINUE (nothing is laid out).
  bool layOut(PluginProgress* progress = nullptr);
  /// Step 3, after layOut succeeded.
  void store();
  /// Step 4, after store.
  void buildArrays();

 private:
  friend class CoravelView;
  /// The composite made by store, for the view to take over.
  std::unique_ptr<GlGraphComposite> takeComposite();
  /// Step 3 without the composite (a new layout of a graph already shown).
  void storeLayout();
  /// Step 2 for the weighted layout.
  bool layOutIcicle(PluginProgress* progress);

  struct Work;
  Graph* target;
  std::unique_ptr<Work> work;
};

}  // namespace vornis
