// Binding of the navigator component to a real Coravel view: the tree test,
// the depth properties, the number of levels, the root, the first
// neighbourhood, compute's re-binding and clear.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <QMouseEvent>
#include <QWidget>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

// root 0 with children 1, 2; 1 has children 3, 4; 3 has child 5 (four levels).
const std::vector<int> FOUR_LEVELS{-1, 0, 0, 1, 1, 3};

// Returns the values in the order of getNodes(), so the expected lists below read by node index.
// Tests compare the whole list, which also catches an entry left behind on a node that should have
// none.
std::vector<std::string> labelPolygonValues(Graph* g) {
  std::vector<std::string> values;
  auto* p = g->getProperty<StringProperty>(names::VIEW_LABEL_POLYGON);
  forEach(g->getNodes(), [&](node n) { values.push_back(p->getNodeValue(n)); });
  return values;
}

class BrevantBinding : public ::testing::Test {
 protected:
  // Qt needs an application object before the first widget, so it is requested ahead of each test
  // body, where views and components are constructed.
  void SetUp() override { testApplication(); }
};

// Pins the state before a view is given: null pointers, invalid nodes and a depth of 0. Later
// tests rely on these same null values to recognise a released neighbourhood.
TEST_F(BrevantBinding, FreshComponentIsUnboundAndInert) {
  Brevant b;
  EXPECT_EQ(A::originalGraph(b), nullptr);
  EXPECT_EQ(A::glWidget(b), nullptr);
  EXPECT_FALSE(A::canUseInteractor(b));
  EXPECT_EQ(A::maxDepth(b), 0);
  EXPECT_FALSE(A::centralNode(b).isValid());
  EXPECT_FALSE(A::rootNode(b).isValid());
  EXPECT_FALSE(A::selectedNode(b).isValid());
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::glNeighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::colors(b), nullptr);
  EXPECT_EQ(A::borderColors(b), nullptr);
  EXPECT_EQ(b.metaObject()->className(), std::string("vornis::Brevant"));
  // Subtracting methodOffset leaves out the inherited methods, so exactly one signal, slot or
  // invokable is declared by the class itself. The next check shows which one.
  EXPECT_EQ(b.metaObject()->methodCount() - b.metaObject()->methodOffset(), 1);
  EXPECT_GE(b.metaObject()->indexOfSlot("updateNeighborhoodGraph()"), 0);
}

// A null view drops only the widget and the usable flag. The graph and the neighbourhood stay
// held, and compute and draw then return false without touching them.
TEST_F(BrevantBinding, NullViewUnbindsAndLeavesTheRestAlone) {
  TestTree tree = makeTree(FOUR_LEVELS);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  ASSERT_TRUE(A::canUseInteractor(b));
  // Kept to compare identity: an equal but rebuilt neighbourhood would have to be noticed too.
  NodeNeighborhoodView* held = A::neighborhoodGraph(b);
  b.viewChanged(nullptr);
  EXPECT_EQ(A::glWidget(b), nullptr);
  EXPECT_FALSE(A::canUseInteractor(b));
  EXPECT_EQ(A::originalGraph(b), tree.graph.get());
  EXPECT_EQ(A::neighborhoodGraph(b), held);
  EXPECT_FALSE(b.compute(&f.widget()));
  EXPECT_EQ(A::neighborhoodGraph(b), held);
  EXPECT_FALSE(b.draw(&f.widget()));
}

// The stub reports the expected view name but has no graphics widget, so a match on the name alone
// must not make the component usable.
TEST_F(BrevantBinding, ViewWithoutGlWidgetLeavesComponentUnusable) {
  struct PlainView : View {
    std::string name() const override { return names::CORAVEL_VIEW; }
    void setGraph(Graph* g) override { shown = g; }
    Graph* graph() const override { return shown; }
    QWidget* graphicsWidget() const override { return nullptr; }
    void draw() override {}
    Graph* shown = nullptr;
  } plain;
  Brevant b;
  b.viewChanged(&plain);
  EXPECT_EQ(A::glWidget(b), nullptr);
  EXPECT_FALSE(A::canUseInteractor(b));
  EXPECT_EQ(A::originalGraph(b), nullptr);
}

// The parents {-1, 0, -1, 2} give two separate trees, 0 with child 1 and 2 with child 3. The view
// is still adopted, with its graph and mouse tracking, but binding ends before any property is
// added to the graph.
TEST_F(BrevantBinding, GraphThatIsNotATreeStaysInertButTracksTheMouse) {
  TestTree tree = makeTree({-1, 0, -1, 2});  // two roots
  CoravelView view;
  view.setGraph(tree.graph.get());
  // Switched off first, so that finding it on afterwards can only be the work of the binding.
  view.getGlMainWidget()->setMouseTracking(false);
  Brevant b;
  b.setView(&view);
  EXPECT_TRUE(view.getGlMainWidget()->hasMouseTracking());
  EXPECT_FALSE(A::canUseInteractor(b));
  EXPECT_EQ(A::originalGraph(b), tree.graph.get());
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  EXPECT_FALSE(tree.graph->existProperty("Depth"));
  EXPECT_FALSE(tree.graph->existProperty("DagLevel"));
  EXPECT_FALSE(tree.graph->existProperty("viewLabelPolygon"));
  EXPECT_FALSE(b.compute(view.getGlMainWidget()));
}

// With no "Depth" on the graph, binding computes both properties as local ones. They count in
// opposite directions: "DagLevel" grows from the root downwards, "Depth" from the leaves upwards.
TEST_F(BrevantBinding, TreeWithoutDepthGetsBothPropertiesComputed) {
  TestTree tree = makeTree(FOUR_LEVELS);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  Graph* g = tree.graph.get();
  ASSERT_TRUE(A::canUseInteractor(b));
  EXPECT_TRUE(g->existLocalProperty("Depth"));
  EXPECT_TRUE(g->existLocalProperty("DagLevel"));
  EXPECT_EQ(A::depth(b), g->getProperty("Depth"));
  EXPECT_EQ(A::dagLevel(b), g->getProperty("DagLevel"));
  // Indexed by node: node 5 is reached through 0, 1 and 3, so its level is 3.
  const std::vector<double> levels{0, 1, 1, 2, 2, 3};
  for (std::size_t i = 0; i < tree.nodes.size(); ++i)
    EXPECT_EQ(A::dagLevel(b)->getNodeValue(tree.nodes[i]), levels[i]) << "node " << i;
  // "Depth": the number of levels below a node.
  EXPECT_EQ(A::depth(b)->getNodeValue(tree.nodes[0]), 3);
  // Node 1 has the path 1, 3, 5 below it, hence 2.
  EXPECT_EQ(A::depth(b)->getNodeValue(tree.nodes[1]), 2);
  EXPECT_EQ(A::depth(b)->getNodeValue(tree.nodes[5]), 0);
  // The number of levels is the greatest "DagLevel" plus one, here 3 + 1.
  EXPECT_EQ(A::maxDepth(b), 4);
  EXPECT_EQ(A::viewLabelPolygon(b), g->getProperty("viewLabelPolygon"));
  EXPECT_EQ(A::glWidget(b), &f.widget());
  EXPECT_EQ(A::originalGlGraphComposite(b), f.view().graphComposite());
  EXPECT_TRUE(f.widget().hasMouseTracking());
}

// Since "Depth" is missing, the levels are computed anew, but into the property that already
// exists. Had the stored 7 survived, the number of levels would be 8 instead of 4.
TEST_F(BrevantBinding, ExistingDoubleDagLevelIsReusedAndRecomputed) {
  TestTree tree = makeTree(FOUR_LEVELS);
  auto* stale = tree.graph->getProperty<DoubleProperty>(names::DAG_LEVEL);
  stale->setAllNodeValue(7);
  NavigatorFixture f(tree.graph.get());
  EXPECT_EQ(A::dagLevel(f.brevant()), stale);
  EXPECT_EQ(stale->getNodeValue(tree.nodes[5]), 3);
  EXPECT_EQ(A::maxDepth(f.brevant()), 4);
}

// A double "Depth" already there: no algorithm runs, the stored values count.
struct StaleCase {
  // Becomes the suffix of the generated test name, so it may hold only characters that gtest
  // accepts there.
  const char* name;
  // Whether "DagLevel" exists before binding; if false, the two level values below are not used.
  bool withDagLevel;
  double otherDagLevel;  // every node's stored level but one
  double maxDagLevel;    // the stored level of node 2
  // Greatest level plus one, cut towards zero to an int.
  int expectedMaxDepth;
};

class BrevantStaleDepth : public BrevantBinding, public ::testing::WithParamInterface<StaleCase> {};

// An existing double "Depth" decides that nothing is computed, even when "DagLevel" is missing.
// The values are wrong on purpose, so that a run of the algorithms would show.
TEST_P(BrevantStaleDepth, StoredValuesAreUsedAsTheyStand) {
  const StaleCase& c = GetParam();
  TestTree tree = makeTree(FOUR_LEVELS);
  auto* depth = tree.graph->getProperty<DoubleProperty>(names::DEPTH);
  // The real values for nodes 0 and 5 would be 3 and 0, so 42 on both proves that the property was
  // left alone.
  depth->setAllNodeValue(42);
  if (c.withDagLevel) {
    auto* level = tree.graph->getProperty<DoubleProperty>(names::DAG_LEVEL);
    level->setAllNodeValue(c.otherDagLevel);
    // Must follow setAllNodeValue, which would otherwise overwrite this one node.
    level->setNodeValue(tree.nodes[2], c.maxDagLevel);
  }
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  ASSERT_TRUE(A::canUseInteractor(b));
  EXPECT_EQ(A::depth(b), depth);
  EXPECT_EQ(depth->getNodeValue(tree.nodes[0]), 42);
  EXPECT_EQ(depth->getNodeValue(tree.nodes[5]), 42);
  ASSERT_TRUE(tree.graph->existLocalProperty("DagLevel"));
  // Node 5 lies on level 3, so a 0 here shows that the property has only its default value.
  if (!c.withDagLevel) {
    EXPECT_EQ(A::dagLevel(b)->getNodeValue(tree.nodes[5]), 0) << "created and never filled";
  }
  EXPECT_EQ(A::maxDepth(b), c.expectedMaxDepth);
  // The neighbourhood is still built around the root.
  EXPECT_EQ(A::centralNode(b), tree.nodes[0]);
  ASSERT_NE(A::neighborhoodGraph(b), nullptr);
}

// Without "DagLevel" the maximum is the default 0, giving 1. A maximum of 1.5 gives 2.5, cut to 2.
// With -3.5 the sum is -2.5, cut to -2; rounding down would give -3, and a maximum that started
// from 0 would give 1.
INSTANTIATE_TEST_SUITE_P(Cases, BrevantStaleDepth,
                         ::testing::Values(StaleCase{"NoDagLevel", false, 0, 0, 1},
                                           StaleCase{"Fractional", true, 0, 1.5, 2},
                                           StaleCase{"Negative", true, -5, -3.5, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Names taken by another type: the component stays unusable and uses nothing missing.
struct WrongTypeCase {
  // Test name suffix, kept apart from the property name it stands for.
  const char* name;
  // The property to create with the wrong type before binding.
  const char* property;
};

class BrevantWrongType : public BrevantBinding,
                         public ::testing::WithParamInterface<WrongTypeCase> {};

// Each case occupies one of the three names the component needs. One wrong type is enough to leave
// it without a neighbourhood, and compute, draw and the event filter must then all return false.
TEST_P(BrevantWrongType, ComponentStaysUnusable) {
  TestTree tree = makeTree(FOUR_LEVELS);
  // "viewLabelPolygon" is a string property, the depth properties double ones.
  if (std::string(GetParam().property) == "viewLabelPolygon")
    tree.graph->getProperty<DoubleProperty>(GetParam().property)->setAllNodeValue(1);
  else
    tree.graph->getProperty<StringProperty>(GetParam().property)->setAllNodeValue("x");
  // Binding happens here, so the wrongly typed property has to be in place by now.
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  EXPECT_FALSE(A::canUseInteractor(b));
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::glNeighborhoodGraph(b), nullptr);
  EXPECT_FALSE(b.compute(&f.widget()));
  EXPECT_FALSE(b.draw(&f.widget()));
  // Mouse events pass untouched.
  QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // False tells Qt to go on delivering the event to the widget.
  EXPECT_FALSE(b.eventFilter(&f.widget(), &move));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrevantWrongType,
                         ::testing::Values(WrongTypeCase{"Depth", "Depth"},
                                           WrongTypeCase{"DagLevel", "DagLevel"},
                                           WrongTypeCase{"LabelPolygon", "viewLabelPolygon"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The root is deliberately not node 0, so taking the first node of the graph would fail.
TEST_F(BrevantBinding, RootIsTheFirstNodeWithoutParentAndCentresTheFirstNeighbourhood) {
  // Node 0 and 1 are children of node 2, the root; node 3 is a child of 0.
  TestTree tree = makeTree({2, 2, -1, 0}, {"a", "b", "root", "c"});
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  EXPECT_EQ(A::rootNode(b), tree.nodes[2]);
  EXPECT_EQ(A::centralNode(b), tree.nodes[2]);
  NodeNeighborhoodView* hood = A::neighborhoodGraph(b);
  ASSERT_NE(hood, nullptr);
  // The root and its two children. Node 3 is two steps away and stays outside.
  EXPECT_EQ(hood->numberOfNodes(), 3u);
  EXPECT_EQ(hood->getOneNode(), tree.nodes[2]);
  EXPECT_EQ(hood->outdeg(tree.nodes[2]), 2u);
  EXPECT_FALSE(hood->isElement(tree.nodes[3]));
  ASSERT_NE(A::glNeighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::glNeighborhoodGraph(b)->getGraph(), hood);
  // Only the neighbours of the centre carry their label here: the centre itself and node 3,
  // outside the neighbourhood, have empty strings.
  EXPECT_EQ(labelPolygonValues(tree.graph.get()), (std::vector<std::string>{"a", "b", "", ""}));
}

// Binding the same view again is a full restart, not a no-op: the centre returns to the root and
// the label values are rewritten.
TEST_F(BrevantBinding, RebindingAfterNavigationStartsAgainAtTheRoot) {
  TestTree tree = makeTree(FOUR_LEVELS);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  // Moves the centre away from the root directly, without mouse events.
  A::buildNeighborhoodGraph(b, tree.nodes[3], tree.graph.get());
  ASSERT_EQ(A::centralNode(b), tree.nodes[3]);
  b.viewChanged(&f.view());
  EXPECT_EQ(A::centralNode(b), tree.nodes[0]);
  ASSERT_NE(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::neighborhoodGraph(b)->getOneNode(), tree.nodes[0]);
  // Just the root's children are labelled, so nothing written for the neighbourhood of node 3 may
  // remain.
  EXPECT_EQ(labelPolygonValues(tree.graph.get()),
            (std::vector<std::string>{"", "n1", "n2", "", "", ""}));
}

// The neighbourhood has rendering parameters of its own, so a change on the view's composite
// reaches it only when compute copies the switch. Both directions are tried, since it starts out
// on.
TEST_F(BrevantBinding, ComputeMirrorsTheDisplayEdgesSwitch) {
  TestTree tree = makeTree(FOUR_LEVELS);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  GlGraphComposite* hood = A::glNeighborhoodGraph(b);
  ASSERT_TRUE(hood->getRenderingParameters().isDisplayEdges());
  f.view().graphComposite()->getRenderingParametersPointer()->setDisplayEdges(false);
  EXPECT_FALSE(b.compute(&f.widget()));
  EXPECT_FALSE(hood->getRenderingParameters().isDisplayEdges());
  EXPECT_EQ(A::glNeighborhoodGraph(b), hood) << "no rebuild";
  f.view().graphComposite()->getRenderingParametersPointer()->setDisplayEdges(true);
  EXPECT_FALSE(b.compute(&f.widget()));
  EXPECT_TRUE(hood->getRenderingParameters().isDisplayEdges());
}

// The widget stays the same but its graph changes, which compute has to notice and answer with a
// complete binding. The second tree has its root at index 1 and two levels, so a root or depth
// kept from the first tree would show.
TEST_F(BrevantBinding, ComputeRebindsWhenTheViewShowsAnotherTree) {
  TestTree first = makeTree(FOUR_LEVELS);
  TestTree second = makeTree({1, -1, 1}, {"x", "top", "y"});
  // Both trees are declared before the fixture and so are destroyed after it, which keeps them
  // alive as long as the component that points to them.
  NavigatorFixture f(first.graph.get());
  Brevant& b = f.brevant();
  f.view().setGraph(second.graph.get());
  EXPECT_FALSE(b.compute(&f.widget()));
  EXPECT_EQ(A::originalGraph(b), second.graph.get());
  EXPECT_EQ(A::originalGlGraphComposite(b), f.view().graphComposite());
  EXPECT_EQ(A::rootNode(b), second.nodes[1]);
  EXPECT_EQ(A::centralNode(b), second.nodes[1]);
  EXPECT_EQ(A::maxDepth(b), 2);
  ASSERT_NE(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::neighborhoodGraph(b)->numberOfNodes(), 3u);
}

// For a widget other than its own, compute takes over that widget's graph and composite and
// releases the neighbourhood without building a new one. This is the one case here where it
// returns true.
TEST_F(BrevantBinding, ComputeForAnotherWidgetAdoptsItsGraphAndReleasesTheNeighbourhood) {
  TestTree first = makeTree(FOUR_LEVELS);
  TestTree second = makeTree({-1, 0});
  NavigatorFixture f(first.graph.get());
  CoravelView other;
  other.setGraph(second.graph.get());
  Brevant& b = f.brevant();
  EXPECT_TRUE(b.compute(other.getGlMainWidget()));
  EXPECT_EQ(A::originalGraph(b), second.graph.get());
  EXPECT_EQ(A::originalGlGraphComposite(b), other.graphComposite());
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::glNeighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::colors(b), nullptr);
  EXPECT_EQ(A::borderColors(b), nullptr);
  EXPECT_EQ(A::centralNode(b), first.nodes[0]) << "cleanup keeps the central node";
  // Nothing is drawn without a display graph, and the next mouse event
  // binds the component to its own view again.
  EXPECT_TRUE(b.draw(&f.widget()));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // The event is passed on, yet handling it has rebound the component: its graph is the first tree
  // again.
  EXPECT_FALSE(b.eventFilter(&f.widget(), &release));
  EXPECT_EQ(A::originalGraph(b), first.graph.get());
  EXPECT_NE(A::neighborhoodGraph(b), nullptr);
}

// Clear gives up the neighbourhood but not the binding: widget, usable flag and central node stay,
// which is what lets the slot rebuild later. The second round shows that it can be repeated with
// nothing left to release.
TEST_F(BrevantBinding, ClearEmptiesTheLabelsAndReleasesEverythingTwice) {
  TestTree tree = makeTree(FOUR_LEVELS);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  // Makes sure there are labels to empty; otherwise the checks in the loop would hold even if
  // clear did nothing.
  ASSERT_NE(labelPolygonValues(tree.graph.get()), std::vector<std::string>(6, ""));
  for (int round = 0; round < 2; ++round) {
    b.clear();
    EXPECT_EQ(labelPolygonValues(tree.graph.get()), std::vector<std::string>(6, ""));
    EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
    EXPECT_EQ(A::glNeighborhoodGraph(b), nullptr);
    EXPECT_EQ(A::colors(b), nullptr);
    EXPECT_EQ(A::borderColors(b), nullptr);
    EXPECT_EQ(A::centralNode(b), tree.nodes[0]);
    EXPECT_EQ(A::glWidget(b), &f.widget());
    EXPECT_TRUE(A::canUseInteractor(b));
  }
  // Releasing directly must also work when the pointers are already null.
  A::cleanupNeighborhoodGraph(b);
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  // The slot rebuilds around the central node kept by clear.
  b.updateNeighborhoodGraph();
  ASSERT_NE(A::neighborhoodGraph(b), nullptr);
  EXPECT_EQ(A::neighborhoodGraph(b)->getOneNode(), tree.nodes[0]);
}

// With no graph there are no labels to reset, and with no valid central node the slot has nothing
// to build around, so both calls must return quietly.
TEST_F(BrevantBinding, ClearOnAnUnboundComponentDoesNothing) {
  Brevant b;
  b.clear();
  b.clear();
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
  b.updateNeighborhoodGraph();
  EXPECT_EQ(A::neighborhoodGraph(b), nullptr);
}

TEST_F(BrevantBinding, DestroyingABoundComponentReleasesItsNeighbourhood) {
  // Checked by the leak sanitizer: the component owns four objects here.
  TestTree tree = makeTree(FOUR_LEVELS);
  CoravelView view;
  view.setGraph(tree.graph.get());
  auto* b = new Brevant();
  b->setView(&view);
  ASSERT_NE(A::neighborhoodGraph(*b), nullptr);
  // Deleted while the view and the tree still exist, so the destructor runs with both of them
  // alive.
  delete b;
}

}  // namespace
}  // namespace vornis
