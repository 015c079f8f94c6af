// The host's requests (NavigationState::requestCentre / requestHighlight)
// and the keyboard walk (Tab, Shift+Tab, Enter), through a real Coravel view:
// a request re-centres on its node directly, with the rebuild, flight and
// report of a click, also where the pointer cannot tell the node from its
// neighbours; the keyboard and the requests share the pointer's highlight.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/GlMainWidget.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QKeyEvent>
#include <QTimer>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

const Color GREEN(0, 255, 0, 255);
const Color RED(255, 0, 0, 255);

// 0 root; 1, 2, 3 its children; 4, 5 children of 1; 6 child of 4.
const std::vector<int> TREE{-1, 0, 0, 0, 1, 1, 4};

class BrevantRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  }
  void TearDown() override {
    f.reset();
    QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
  }
  void show(const std::vector<int>& parents) {
    tree = makeTree(parents);
    f = std::make_unique<NavigatorFixture>(tree.graph.get());
    QObject::connect(&navigation(), &NavigationState::centreChanged, [this] { ++centreChanges; });
  }
  Brevant& b() { return f->brevant(); }
  NavigationState& navigation() { return f->widget().navigation(); }
  node n(int i) const { return tree.nodes[static_cast<size_t>(i)]; }
  void markNeighbourhood() {
    A::colors(b())->setNodeValue(A::centralNode(b()), MARK);
    marked = A::centralNode(b());
  }
  bool rebuilt() { return !A::colors(b()) || A::colors(b())->getNodeValue(marked) != MARK; }
  // The children of the centre whose border is green.
  std::vector<node> greenChildren() {
    std::vector<node> green;
    forEach(tree.graph->getOutNodes(A::centralNode(b())), [&](node c) {
      if (A::borderColors(b())->getNodeValue(c) == GREEN) green.push_back(c);
    });
    return green;
  }
  bool keyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return f->key(key, modifiers);
  }

  static constexpr Color MARK{1, 2, 3, 4};
  node marked;
  int centreChanges = 0;
  TestTree tree;
  std::unique_ptr<NavigatorFixture> f;
};

TEST_F(BrevantRequests, ACentreRequestReCentresDirectlyWithOneFlight) {
  show(TREE);
  // From the root to a node three levels down, then across to another branch.
  for (int target : {6, 3, 4, 0}) {
    SCOPED_TRACE(target);
    markNeighbourhood();
    centreChanges = 0;
    EXPECT_TRUE(navigation().requestCentre(n(target)));
    EXPECT_EQ(A::centralNode(b()), n(target));
    EXPECT_EQ(navigation().centre(), n(target));
    EXPECT_EQ(centreChanges, 1) << "one step, not one per level";
    EXPECT_TRUE(rebuilt());
    EXPECT_TRUE(f->framedForChildren(n(target)));
    EXPECT_FALSE(navigation().hovered().isValid()) << "a new neighbourhood starts unhighlighted";
  }
  // The centre again: rebuilt and flown onto, as a second press does, no step.
  markNeighbourhood();
  centreChanges = 0;
  EXPECT_TRUE(navigation().requestCentre(n(0)));
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(centreChanges, 0);
}

// A row of a thousand leaves beside one large sibling: filling the width
// still leaves two neighbours on the same pixel, where the pointer can
// reach only one of them.
TEST_F(BrevantRequests, ACentreRequestReachesANodeThePointerCannotTellApart) {
  std::vector<int> parents{-1, 0, 0, 0};  // 1 large, 2 and 3 leaves
  for (int i = 0; i < 3000; ++i) parents.push_back(1);
  for (int i = 0; i < 1000; ++i) parents.push_back(0);
  show(parents);
  const QPoint at2 = f->screenPoint(n(2)), at3 = f->screenPoint(n(3));
  ASSERT_LE((at2 - at3).manhattanLength(), 1) << "the case needs two leaves on one pixel";
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, at2));
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, at3));
  const node underPointer = A::selectedNode(b());
  const node other = underPointer == n(2) ? n(3) : n(2);
  EXPECT_TRUE(navigation().requestCentre(other));
  EXPECT_EQ(A::centralNode(b()), other);
  EXPECT_EQ(navigation().centre(), other);
}

TEST_F(BrevantRequests, RequestsAreRefusedWhereNoClickWouldServeThem) {
  show(TREE);
  // Not a node of the tree, or no node at all.
  EXPECT_FALSE(navigation().requestCentre(node(4000)));
  EXPECT_FALSE(navigation().requestCentre(node()));
  EXPECT_EQ(A::centralNode(b()), n(0));
  // During a flight: the running one ends where it was going.
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.5);
  bool ran = false, servedDuring = true;
  QTimer::singleShot(20, [&] {
    ran = QtGlSceneZoomAndPanAnimator::isAnimating();
    servedDuring = navigation().requestCentre(n(3)) || navigation().requestHighlight(n(5));
  });
  EXPECT_TRUE(navigation().requestCentre(n(1)));
  ASSERT_TRUE(ran) << "the flight ended before the timer fired";
  EXPECT_FALSE(servedDuring);
  EXPECT_EQ(A::centralNode(b()), n(1));
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
  // A component without a neighbourhood (cleared) takes nothing.
  b().clear();
  EXPECT_FALSE(navigation().requestCentre(n(0)));
  EXPECT_FALSE(navigation().requestHighlight(n(4)));
  // Nor does a view without the navigator.
  f->view().setInteractor(nullptr);
  EXPECT_FALSE(navigation().requestCentre(n(0)));
}

TEST_F(BrevantRequests, AHighlightRequestIsThePointersHighlight) {
  show(TREE);
  ASSERT_TRUE(navigation().requestCentre(n(1)));
  EXPECT_TRUE(navigation().requestHighlight(n(5)));
  EXPECT_EQ(A::selectedNode(b()), n(5));
  EXPECT_EQ(navigation().hovered(), n(5));
  EXPECT_EQ(greenChildren(), std::vector<node>{n(5)});
  EXPECT_EQ(A::colors(b())->getNodeValue(n(5)), Color(0, 0, 0, 0));
  EXPECT_EQ(A::borderColors(b())->getNodeValue(n(1)), RED);
  // The pointer takes it over, and a request takes it back.
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(4))));
  EXPECT_EQ(greenChildren(), std::vector<node>{n(4)});
  EXPECT_TRUE(navigation().requestHighlight(n(5)));
  EXPECT_EQ(greenChildren(), std::vector<node>{n(5)});
  // Not children of the centre: the centre itself, a grandchild, another branch.
  for (int other : {1, 6, 2}) {
    EXPECT_FALSE(navigation().requestHighlight(n(other))) << other;
    EXPECT_EQ(A::selectedNode(b()), n(5));
  }
  // A press goes to the requested highlight, as to the pointer's.
  ASSERT_TRUE(f->mouse(QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton));
  EXPECT_EQ(A::centralNode(b()), n(5));
  // None: nothing selected, as after a move off the children.
  ASSERT_TRUE(navigation().requestCentre(n(1)));
  ASSERT_TRUE(navigation().requestHighlight(n(4)));
  EXPECT_TRUE(navigation().requestHighlight(node()));
  EXPECT_FALSE(A::selectedNode(b()).isValid());
  EXPECT_FALSE(navigation().hovered().isValid());
}

// The children's screen order differs from their order in the graph.
TEST_F(BrevantRequests, TabStepsThroughTheChildrenInScreenOrderAndEnterReCentres) {
  show({-1, 0, 0, 0, 0, 1});
  auto* layout = tree.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  // Drawn right to left: 4, 3, 2, 1 from the left.
  std::vector<Coord> places;
  for (int i = 1; i <= 4; ++i) places.push_back(layout->getNodeValue(n(i)));
  for (int i = 1; i <= 4; ++i) layout->setNodeValue(n(i), places[static_cast<size_t>(4 - i)]);
  const std::vector<int> forward{4, 3, 2, 1, 4};  // wraps at the end
  for (int expected : forward) {
    EXPECT_TRUE(keyPress(Qt::Key_Tab)) << "consumed";
    EXPECT_EQ(navigation().hovered(), n(expected));
    EXPECT_EQ(greenChildren(), std::vector<node>{n(expected)});
  }
  // Shift+Tab as X sends it (Backtab with Shift), and as a plain Shift+Tab.
  EXPECT_TRUE(keyPress(Qt::Key_Backtab, Qt::ShiftModifier));
  EXPECT_EQ(navigation().hovered(), n(1));
  EXPECT_TRUE(keyPress(Qt::Key_Tab, Qt::ShiftModifier));
  EXPECT_EQ(navigation().hovered(), n(2));
  // The pointer's highlight is where the keyboard goes on from.
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(3))));
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, QPoint(2, 2)));  // off it: the border stays
  EXPECT_TRUE(keyPress(Qt::Key_Tab));
  EXPECT_EQ(navigation().hovered(), n(2));
  // Enter re-centres on the highlighted child with one flight.
  centreChanges = 0;
  EXPECT_TRUE(keyPress(Qt::Key_Return));
  EXPECT_EQ(A::centralNode(b()), n(2));
  EXPECT_EQ(centreChanges, 1);
  EXPECT_TRUE(f->framedForChildren(n(2)));
  // A leaf has nothing to step through; Enter with nothing highlighted passes.
  EXPECT_TRUE(keyPress(Qt::Key_Tab));
  EXPECT_FALSE(navigation().hovered().isValid());
  EXPECT_FALSE(keyPress(Qt::Key_Return));
  EXPECT_FALSE(keyPress(Qt::Key_Enter, Qt::KeypadModifier));
  // Held with Ctrl or Alt, Tab and Enter are not the navigator's.
  ASSERT_TRUE(navigation().requestCentre(n(0)));
  EXPECT_FALSE(keyPress(Qt::Key_Tab, Qt::ControlModifier));
  EXPECT_FALSE(keyPress(Qt::Key_Tab, Qt::AltModifier));
  ASSERT_TRUE(keyPress(Qt::Key_Tab));
  EXPECT_FALSE(keyPress(Qt::Key_Return, Qt::AltModifier));
  EXPECT_EQ(A::centralNode(b()), n(0));
}

TEST_F(BrevantRequests, TheMousesBackAndForwardButtonsAreNotClicks) {
  show(TREE);
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(1))));
  ASSERT_EQ(A::selectedNode(b()), n(1));
  for (Qt::MouseButton button : {Qt::BackButton, Qt::ForwardButton}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(f->screenPoint(n(1))), button, button,
                      Qt::NoModifier);
    EXPECT_FALSE(b().eventFilter(&f->widget(), &press)) << "left to the host";
    EXPECT_EQ(A::centralNode(b()), n(0));
  }
}

}  // namespace
}  // namespace vornis
