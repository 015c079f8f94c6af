#pragma once
// Shared fixtures of the navigator's white-box tests: the application, small
// trees, a Coravel view carrying the interactor, and BrevantTestAccess, the
// friend of vornis::Brevant that reads and calls its private members.
#include <gtest/gtest.h>

#include <vornis/CoravelView.h>
#include <vornis/Graph.h>
#include <vornis/Node.h>
#include <QApplication>
#include <QEvent>
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "BrevantInteractor.h"
#include "NodeNeighborhoodView.h"

namespace vornis {

class GlMainWidget;

/// The process's QApplication, created on first use.
QApplication& testApplication();

/// A tree given by the parent index of each node (-1 for the root); node i
/// gets the label labels[i] in "viewLabel" (or "n<i>" when labels is short).
/// Nodes are added in index order, edges in index order of their target.
struct TestTree {
  std::unique_ptr<Graph> graph;
  std::vector<node> nodes;
};
TestTree makeTree(const std::vector<int>& parents, const std::vector<std::string>& labels = {});

/// Records the types of the events that reach it and lets them all pass.
class EventSpy : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override;
  int count(QEvent::Type type) const;
  void reset() { seen.clear(); }

 private:
  std::vector<QEvent::Type> seen;
};

/// A Coravel view showing graph, with a constructed BrevantInteractor
/// installed, its widget shown at width x height. An EventSpy, installed
/// on the widget before the interactor, sees the events the interactor
/// lets through.
class NavigatorFixture {
 public:
  NavigatorFixture(Graph* graph, int width = 800, int height = 600);
  ~NavigatorFixture();
  NavigatorFixture(const NavigatorFixture&) = delete;
  NavigatorFixture& operator=(const NavigatorFixture&) = delete;

  CoravelView& view() { return *coravel; }
  GlMainWidget& widget();
  BrevantInteractor& interactor() { return *navigator; }
  /// The interactor's second component.
  Brevant& brevant();
  /// Deletes the view now (the interactor stays).
  void destroyView();
  EventSpy& spy() { return eventSpy; }
  /// Takes the pan-and-zoom navigator off the widget, so that the spy sees
  /// the wheel and key events it would otherwise consume.
  void removePanAndZoom();

  /// Where node n of the view's graph is drawn, in widget coordinates (y
  /// from the top), with the current camera of the layer "Main".
  QPoint screenPoint(node n);
  /// Sends a mouse event to the widget; true when a filter consumed it.
  bool mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  /// Sends a key press to the widget; true when a filter consumed it.
  bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  /// Whether the camera of "Main" now frames top's subtree as a flight onto
  /// top does, in the part of the widget that a flight keeps free (5 % of
  /// the widget on each side; at the bottom the depth bar's band, up to
  /// 40 + H/20 pixels, plus 5 %): top and its children's row always lie in
  /// it (the children alone, top above the view, where the level step
  /// between them is taller than the free area); a subtree that lies in it whole is centred and fills it in one
  /// dimension (unless the host caps the zoom on a large node); a larger
  /// one is zoomed for the row, which fills the width unless the first
  /// fourteen levels (or the row) fill the height first, with top at the top
  /// when the subtree runs out at the bottom.
  ::testing::AssertionResult framedForChildren(node top);

 private:
  EventSpy eventSpy;
  std::unique_ptr<CoravelView> coravel;
  std::unique_ptr<BrevantInteractor> navigator;
};

/// Reads and calls the private members of Brevant.
class BrevantTestAccess {
 public:
  static Graph* originalGraph(const Brevant& b) { return b.originalGraph; }
  static GlGraphComposite* originalGlGraphComposite(const Brevant& b) {
    return b.originalGlGraphComposite;
  }
  static node selectedNode(const Brevant& b) { return b.selectedNode; }
  static node hoveredOther(const Brevant& b) { return b.hoveredOther; }
  static NodeNeighborhoodView* neighborhoodGraph(const Brevant& b) { return b.neighborhoodGraph; }
  static GlGraphComposite* glNeighborhoodGraph(const Brevant& b) { return b.glNeighborhoodGraph; }
  static node centralNode(const Brevant& b) { return b.neighborhoodGraphCentralNode; }
  static GlMainWidget* glWidget(const Brevant& b) { return b.glWidget; }
  static StringProperty* viewLabelPolygon(const Brevant& b) { return b.viewLabelPolygon; }
  static node rootNode(const Brevant& b) { return b.rootNode; }
  static bool canUseInteractor(const Brevant& b) { return b.canUseInteractor; }
  static ColorProperty* originalColors(const Brevant& b) { return b.originalColors; }
  static ColorProperty* originalBorderColors(const Brevant& b) { return b.originalBorderColors; }
  static ColorProperty* colors(const Brevant& b) { return b.glNeighborhoodGraphColors; }
  static ColorProperty* borderColors(const Brevant& b) { return b.glNeighborhoodGraphBorderColors; }
  static DoubleProperty* dagLevel(const Brevant& b) { return b.dagLevel; }
  static DoubleProperty* depth(const Brevant& b) { return b.depth; }
  static int maxDepth(const Brevant& b) { return b.maxDepth; }

  static void setCanUseInteractor(Brevant& b, bool value) { b.canUseInteractor = value; }
  static void setMaxDepth(Brevant& b, int value) { b.maxDepth = value; }
  static void cleanupNeighborhoodGraph(Brevant& b) { b.cleanupNeighborhoodGraph(); }
  static void buildNeighborhoodGraph(Brevant& b, node n, Graph* g) {
    b.buildNeighborhoodGraph(n, g);
  }
  static void drawDepthBar(Brevant& b, GlMainWidget* widget, Camera* camera2D) {
    b.drawDepthBar(widget, camera2D);
  }
  /// Re-centres on n as a press on a highlighted child does, with the flight.
  static void recentre(Brevant& b, node n) { b.recentre(n); }
  static bool select(Brevant& b, int x, int y, ElementType& type, node& n, edge& e) {
    return b.selectInAugmentedDisplayGraph(x, y, type, n, e);
  }
};

}  // namespace vornis
