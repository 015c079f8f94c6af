#pragma once
#include <vornis/CoravelLayout.h>
#include <vornis/GlMainView.h>
#include <memory>

namespace vornis {

class Camera;
class CoravelSetup;
class Graph;
class GlGraphComposite;

/// The hierarchy view "Coravel": draws a rooted tree top-down, the root at
/// the top and y decreasing with depth, laid out by TidyTreeLayout or, when
/// setLayout chose it, by WeightedIcicleLayout (bars as wide as their
/// subtrees' weights, in "viewLayout" and "viewSize", drawn without edges).
///
/// setGraph creates the node properties "viewLayout", "viewSize",
/// "viewRotation", "viewColor", "viewBorderColor" and "viewLabel" where the
/// graph lacks them (with default values), lays the graph out into
/// "viewLayout" (and, weighted, "viewSize"; a graph that is not a tree is laid out by breadth-first
/// levels from its sources), keeps the shape the layout found with the graph
/// (TreeShape: levels, heights and subtree boxes, which the tree test, the
/// level algorithms and SubtreeExtents then read), builds the scene (a layer
/// "Main" with a 3D camera holding one GlGraphComposite named "graph", also
/// the scene's graph composite) and fits the camera to the drawing. The same
/// work in steps, the long ones on another thread: CoravelSetup, then show.
class CoravelView : public GlMainView {
  Q_OBJECT
 public:
  CoravelView();
  ~CoravelView() override;

  /// "Coravel".
  std::string name() const override;
  /// Replaces the shown graph; the previous composite is deleted. A graph
  /// deleted while shown is forgotten (graph() answers null, nothing is drawn).
  void setGraph(Graph* graph) override;
  /// What show() replaced, for a caller that may put it back (a load
  /// cancelled once the new graph was shown): the graph, its composite with
  /// its arrays built, and the camera of "Main". Dropping it deletes the
  /// composite, not the graph.
  class Replaced {
   public:
    Replaced();
    ~Replaced();
    Replaced(Replaced&&) noexcept;
    Replaced& operator=(Replaced&&) noexcept;
    Graph* graph() const { return replacedGraph; }

   private:
    friend class CoravelView;
    Graph* replacedGraph = nullptr;
    std::unique_ptr<GlGraphComposite> composite;
    std::unique_ptr<Camera> camera;
  };
  /// Shows the graph that setup prepared (all its steps done; see
  /// CoravelSetup), in place of the one shown, which it hands back. GUI
  /// thread; O(1) but for the frame it draws.
  Replaced show(CoravelSetup& setup);
  /// Shows again what a show() replaced, as it was (the graph it shows now
  /// loses its composite). The graph must still exist. O(1) but for the frame.
  void restore(Replaced replaced);
  Graph* graph() const override { return shown; }
  /// The composite drawing the graph, owned by the view; null without graph.
  GlGraphComposite* graphComposite() const { return composite; }

  /// Centres the camera of the layer "Main" on the drawing and zooms so that
  /// it fits; above the widget's bottom band, when the interactor keeps one
  /// (GlMainWidget::setBottomBand).
  void fitToScene();
  /// Lays the graph out again into "viewLayout", using the node sizes of
  /// "viewSize" (done by setGraph), and keeps the new shape. The distance
  /// between levels follows the tree's shape and the widget's size: a wide
  /// tree gets taller levels, so that fitted to the widget it spans at least
  /// a third of its height with room for labels between levels; a deep
  /// narrow tree keeps the default.
  void layoutGraph();

  /// The layout of the next setGraph and layoutGraph (tidy until set). A
  /// change of kind does not lay the graph out again (layoutGraph does);
  /// from the weighted layout back to the tidy one the nodes take the
  /// view's one size again, since the bars were the weighted layout's.
  void setLayout(CoravelLayout layout);
  const CoravelLayout& layout() const { return chosenLayout; }
  /// Prepares a setup of the shown view as this view lays out: the layout
  /// chosen and the view's size (for a caller that runs the steps itself).
  void prepare(CoravelSetup& setup) const;

 private:
  void buildScene();
  void removeComposite();
  /// Takes the composite out of the scene; the caller owns it.
  std::unique_ptr<GlGraphComposite> detachComposite();

  class GraphWatcher;
  void graphDeleted();

  /// Edges are drawn in the tidy layout; the weighted one's bars nest instead.
  void showEdgesAsTheLayoutDoes();

  Graph* shown = nullptr;
  GlGraphComposite* composite = nullptr;
  CoravelLayout chosenLayout;
  std::unique_ptr<GraphWatcher> watcher;
};

}  // namespace vornis
