#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Edge.h>
#include <vornis/ElementType.h>
#include <vornis/FactoryInterface.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/Node.h>
#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "ChildRow.h"
#include "NodeNeighborhoodView.h"
#include "SubtreeFraming.h"

class QEvent;
class QKeyEvent;

namespace vornis {

class AdditionalGlSceneAnimation;
class Camera;
class ColorProperty;
class DoubleProperty;
class GlGraphComposite;
class GlMainWidget;
class Graph;
class PluginContext;
class StringProperty;
class SubtreeExtents;
class View;

/// The navigator interactor "BrevantInteractor" of the hierarchy view
/// "Coravel": a composite of the host's pan-and-zoom navigator and the
/// navigator component Brevant, which does all the navigation work. It holds
/// nothing of its own besides its metadata.
class BrevantInteractor : public GLInteractorComposite {
 public:
  /// The context is accepted and ignored. No component is created here, so
  /// an instance made only to read the metadata stays light.
  explicit BrevantInteractor(PluginContext* context);
  ~BrevantInteractor() override;

  /// True for the view name "Coravel" only, compared byte for byte.
  bool isCompatible(const std::string& viewName) const override;
  /// None: the interactor has no configuration panel.
  QWidget* configurationWidget() const override;
  unsigned int priority() const override;
  /// Pushes the pan-and-zoom navigator, then a new Brevant component.
  void construct() override;

  std::string name() const override;
  std::string author() const override;
  std::string date() const override;
  std::string info() const override;
  std::string release() const override;
  std::string vornisRelease() const override;
  std::string group() const override;
};

/// Creates BrevantInteractor instances for the host's plugin registry. The
/// library's one instance registers itself while the library loads.
class BrevantInteractorFactory : public FactoryInterface {
 public:
  BrevantInteractorFactory();
  /// A new, independent interactor the caller owns, as its Plugin part.
  Plugin* createPluginObject(PluginContext* context) override;
};

/// The navigator component. Bound to a Coravel view whose graph is a tree, it
/// keeps a small neighbourhood graph (a central node and its children) drawn
/// undimmed over the view, highlights the child under the mouse and draws a
/// depth bar along the bottom of the widget. It re-centres, each time with
/// one animated zoom-and-pan onto the new central node's subtree, framed so
/// that its children's row is readable and reachable, clear of the widget's
/// edges and above the depth bar, with the levels below as far as they fit
/// (SubtreeFraming; a small subtree is framed whole):
/// - on a press while a child is highlighted: on that child;
/// - on control+left or Backspace: one level up;
/// - on Home: on the root;
/// - on a press inside a green box of the depth bar (the central node's level
///   or an ancestor's): on the node of that level. The bar is drawn over the
///   graph, so such a press goes to the box even when a child is highlighted;
///   only control+left climbs instead;
/// - on Enter or Return while a child is highlighted: on that child;
/// - on the host's request (NavigationState::requestCentre): on any node of
///   the tree, directly, as a click on it would.
/// - on a press while the pointer is over any other node of the view (a
///   grandchild, a deep tip, a node outside the subtree; it is outlined in
///   grey and reported hovered): on that node, directly.
/// Where the children's marks are closer than a pointer can tell apart, the
/// row resolves to the nearest child by its span (ChildRow), so that every
/// child shown can be highlighted somewhere on its row.
/// Presses anywhere else change nothing; the mouse's back and forward buttons
/// are left to the host (its history). Tab and Shift+Tab move the highlight
/// from child to child in screen order (left to right, wrapping), sharing it
/// with the pointer, and so does the host's NavigationState::requestHighlight.
/// While an animation runs the mouse is swallowed and the keys and requests
/// are left alone, so no second flight starts. The binding frames the whole
/// tree above the depth bar, as a flight onto the root would, and the bar's
/// band is kept free of the view's labels (GlMainWidget::setBottomBand).
///
/// It owns the four objects of a neighbourhood, created together by a build
/// and released together by cleanupNeighborhoodGraph(): the neighbourhood
/// graph, its display composite and the display composite's two colour
/// properties. It also owns the subtree extents of the bound graph, which
/// give the box of any subtree without walking it, and the memory that each
/// neighbourhood graph hands to the next, so that re-centring on a node of
/// any number of children allocates nothing once a neighbourhood that size
/// has been shown. Every other pointer it holds belongs to the host or to
/// the bound graph.
///
/// Tests read the private state through a class BrevantTestAccess that they
/// define themselves; the friend declaration changes neither the layout nor
/// the behaviour of the class.
class Brevant : public GLInteractorComponent {
  Q_OBJECT
  friend class BrevantTestAccess;

 public:
  /// Unbound: no view, no graph, nothing owned, unusable.
  Brevant();
  /// Releases the neighbourhood objects still held.
  ~Brevant() override;

  /// Mouse moves highlight the child under the cursor; presses, Backspace and
  /// Home re-centre. Every other event, and every event while the component
  /// is unusable or an animation runs, passes through.
  bool eventFilter(QObject* watched, QEvent* e) override;
  /// Empties "viewLabelPolygon" and releases the neighbourhood objects.
  void clear() override;
  /// Binds to view: captures its widget and graph, tests that the graph is a
  /// tree, fills "Depth" and "DagLevel" when needed and builds the first
  /// neighbourhood around the root. Null unbinds.
  void viewChanged(View* view) override;
  /// Draws the veil, the neighbourhood and the depth bar. False when unusable.
  bool draw(GlMainWidget* glMainWidget) override;
  /// Re-binds when the bound widget now shows another graph or composite and
  /// mirrors the view's display-edges switch onto the neighbourhood display.
  /// True only when glMainWidget shows another graph than the bound one.
  bool compute(GlMainWidget* glMainWidget) override;

 public Q_SLOTS:
  /// Rebuilds the neighbourhood around the current central node and redraws.
  void updateNeighborhoodGraph();

 private:
  void cleanupNeighborhoodGraph();
  void buildNeighborhoodGraph(node n, Graph* g);
  void updateGlNeighborhoodGraph();
  bool selectInAugmentedDisplayGraph(const int x, const int y, ElementType& type, node& n, edge& e);
  void zoomAndPanOnSubTree(node root);
  void performZoomAndPan(const BoundingBox& destBB,
                         AdditionalGlSceneAnimation* additionalAnimation);

  // Helpers of the operations above.
  /// The box of root and everything below it in the view's layout (invalid
  /// without a layout), from the subtree extents.
  BoundingBox subTreeBoundingBox(node root);
  /// The box the animator is given to frame a re-centring on root: its
  /// children's row readable above the depth bar (SubtreeFraming).
  BoundingBox framingTarget(node root);
  /// Root and its children as drawn: their box, the distance from root's y
  /// to its children's and the closest two children. O(children), and the
  /// children's sort where they are not in x order.
  SubtreeFraming::Row framedRow(node root);
  bool bindDepthProperties();
  /// Keeps the depth bar's band free of labels and frames the tree above it.
  void frameOpeningView();
  /// Binds again when the bound widget now shows another graph or composite.
  void checkView();
  /// Whether hovering and re-centring may run now.
  bool canNavigate() const;
  bool handleMouseMove(int x, int y);
  /// The centre's child whose part of the row holds widget point (x, y),
  /// y from the top; invalid off the row. Makes the row at the first call
  /// after a rebuild.
  node childOnRow(int x, int y);
  /// The node of the view's own drawing under widget point (x, y) that is
  /// neither the centre nor one of its children; invalid for none, and
  /// over the depth bar.
  node otherNodeAt(int x, int y);
  /// Shows the grey outline on n (invalid: none), redrawing on a change.
  void hoverOther(node n);
  /// Draws the grey outline around the hovered node that is not a child.
  void drawOtherOutline(const Camera& camera, Camera* camera2D);
  bool handleMousePress(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
  bool handleKeyPress(const QKeyEvent& key);
  /// Tab / Shift+Tab: the next / previous child after the last highlighted
  /// one, in screen order. The order is made at the first step after a
  /// rebuild (O(k log k) for k children), then each step is O(1).
  void stepHighlight(bool forward);
  /// The host's requests (NavigationState), served as a click / a hover.
  void serveCentreRequest(node target);
  void serveHighlightRequest(node target);
  /// Listens to the requests of the bound widget's NavigationState only.
  void connectRequests();
  /// One level up (the root stays where it is), with the flight.
  void climb();
  /// Makes target the central node, with the flight.
  void recentre(node target);
  /// The level of the green depth-bar box under widget point (x, y), y from
  /// the top edge; -1 for none.
  int ancestorLevelAt(int x, int y) const;
  /// The central node's ancestor at that level (the central node at its own).
  node ancestorAtLevel(int level) const;
  void highlight(node child);
  void reportNavigation();
  void drawDepthBar(GlMainWidget* glMainWidget, Camera* camera2D);

  Graph* originalGraph;
  GlGraphComposite* originalGlGraphComposite;
  node selectedNode;
  NodeNeighborhoodView* neighborhoodGraph;
  GlGraphComposite* glNeighborhoodGraph;
  node neighborhoodGraphCentralNode;
  GlMainWidget* glWidget;
  StringProperty* viewLabelPolygon;
  node rootNode;
  bool canUseInteractor;
  ColorProperty* originalColors;
  ColorProperty* originalBorderColors;
  ColorProperty* glNeighborhoodGraphColors;
  ColorProperty* glNeighborhoodGraphBorderColors;
  DoubleProperty* dagLevel;
  DoubleProperty* depth;
  int maxDepth;
  /// Owned: the boxes of the subtrees of originalGraph, made at the first zoom.
  SubtreeExtents* subtreeExtents;
  /// What the last neighbourhood graph released, for the next one to build in.
  NodeNeighborhoodView::Buffers neighborhoodBuffers;
  /// The child whose border is green (kept when the pointer leaves it, as the
  /// colours are); where Tab goes on from. Invalid after a rebuild.
  node lastHighlighted;
  /// The centre's children left to right, made by the first Tab after a rebuild.
  std::vector<node> screenOrder;
  /// The centre's children as the pointer resolves them on their row, made
  /// by the first mouse move after a rebuild (empty until then).
  ChildRow childRow;
  bool childRowMade = false;
  /// The node under the pointer that is neither the centre nor a child
  /// (outlined in grey; a press re-centres on it), or invalid.
  node hoveredOther;
  /// The widget whose NavigationState requests are connected, and the connections.
  QPointer<GlMainWidget> requestsWidget;
  QMetaObject::Connection centreRequests, highlightRequests;
};

/// Installed on the widget while an animated zoom-and-pan runs: swallows
/// mouse presses, releases, double clicks, moves and context-menu requests,
/// and lets every other event (wheel, keys, paint, timers) through.
class MouseEventDiscardFilter : public QObject {
 public:
  ~MouseEventDiscardFilter() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

/// The first in-neighbour of n in g (its parent in a tree), or n itself when
/// it has none: one level up, not the root of the tree.
node getRootNode(node n, Graph* g);

/// Appends n and every node below it in g to res, in pre-order, following
/// out-edges in g's order. Iterative (the depth is not bounded by the call
/// stack); it keeps no visited set, so g must be a tree below n.
void dfs(node n, Graph* g, std::vector<node>& res);

}  // namespace vornis
