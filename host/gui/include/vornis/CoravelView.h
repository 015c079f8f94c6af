#pragma once
#include <vornis/GlMainView.h>
#include <vornis/LayoutChoice.h>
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
    double lengthScale = 0;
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

  /// How the next setGraph or layoutGraph places the tree (the tidy layout
  /// by default). Nothing moves until then, but for the sizes: leaving the
  /// weighted layout, the nodes take the view's one size again, since the
  /// bars were that layout's.
  void setLayoutChoice(const LayoutChoice& choice);
  const LayoutChoice& layoutChoice() const { return chosen; }
  /// World units per unit of branch length of the phylogram shown; 0 for
  /// the tidy layout or a tree without lengths. What a scale bar measures.
  double lengthScale() const { return shownScale; }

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
  std::unique_ptr<GraphWatcher> watcher;
  LayoutChoice chosen;
  double shownScale = 0;
};

}  // namespace vornis
