// Keys and presses on the depth bar, through real Qt events sent to the
// widget of a Coravel view: Backspace climbs, Home goes back to the root, a
// green box of the bar re-centres on its level's node, each with one flight;
// nothing of it runs while a flight is on.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

// 0 root; 1, 2, 3 its children; 4, 5 children of 1; 6 child of 4: four levels.
const std::vector<int> TREE{-1, 0, 0, 0, 1, 1, 4};
const std::vector<std::string> LABELS{"root", "a", "b", "c", "a1", "a2", "a11"};

// At 800 x 600 with four levels the boxes advance by 175 pixels from x = 38,
// their points reach 25 pixels into the next box, and they span y 40 to 70
// above the bottom edge, that is widget rows 530 to 560.
QPoint inBox(int level) {
  return QPoint(38 + 175 * level + 100, 545);
}
// In the notch of box level + 1, which the point of box level fills.
QPoint inPointOf(int level) {
  return QPoint(38 + 175 * (level + 1) + 6, 545);
}

class BrevantKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    QtGlSceneZoomAndPanAnimator::setDurationScale(0.02);
    tree = makeTree(TREE, LABELS);
    f = std::make_unique<NavigatorFixture>(tree.graph.get());
    QObject::connect(&f->widget().navigation(), &NavigationState::centreChanged,
                     [this] { ++centreChanges; });
  }
  void TearDown() override {
    f.reset();
    QtGlSceneZoomAndPanAnimator::setDurationScale(1.0);
  }

  Brevant& b() { return f->brevant(); }
  node n(int i) const { return tree.nodes[i]; }
  // Walks down to node i along its ancestors, hovering and pressing each.
  void walkTo(std::vector<int> path) {
    for (int step : path) {
      ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(step))));
      ASSERT_EQ(A::selectedNode(b()), n(step));
      ASSERT_TRUE(f->mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
      ASSERT_EQ(A::centralNode(b()), n(step));
    }
    centreChanges = 0;
  }
  void markNeighbourhood() {
    A::colors(b())->setNodeValue(A::centralNode(b()), MARK);
    marked = A::centralNode(b());
  }
  bool rebuilt() { return !A::colors(b()) || A::colors(b())->getNodeValue(marked) != MARK; }
  Coord cameraCentre() {
    return f->widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().getCenter();
  }

  static constexpr Color MARK{1, 2, 3, 4};
  node marked;
  int centreChanges = 0;
  TestTree tree;
  std::unique_ptr<NavigatorFixture> f;
};

TEST_F(BrevantKeys, BackspaceClimbsAsControlLeftDoes) {
  walkTo({1, 4, 6});
  const int up[] = {4, 1, 0, 0};
  for (int step : up) {
    markNeighbourhood();
    EXPECT_TRUE(f->key(Qt::Key_Backspace)) << "consumed";
    EXPECT_EQ(A::centralNode(b()), n(step));
    EXPECT_TRUE(rebuilt());
    EXPECT_TRUE(f->framedForChildren(n(step)));
    EXPECT_EQ(f->widget().navigation().centre(), n(step));
  }
  // The keypad's Backspace is the same key.
  walkTo({1});
  EXPECT_TRUE(f->key(Qt::Key_Backspace, Qt::KeypadModifier));
  EXPECT_EQ(A::centralNode(b()), n(0));
}

TEST_F(BrevantKeys, HomeGoesBackToTheRootWithOneFlight) {
  walkTo({1, 4, 6});
  markNeighbourhood();
  EXPECT_TRUE(f->key(Qt::Key_Home));
  EXPECT_EQ(A::centralNode(b()), n(0));
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(centreChanges, 1) << "straight to the root, not level by level";
  EXPECT_TRUE(f->framedForChildren(n(0)));
  // At the root it flies onto the whole tree again.
  markNeighbourhood();
  EXPECT_TRUE(f->key(Qt::Key_Home));
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(A::centralNode(b()), n(0));
}

TEST_F(BrevantKeys, OtherKeysAndModifiedOnesAreLeftToOthers) {
  walkTo({1});
  markNeighbourhood();
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{Qt::Key_Left, Qt::NoModifier},
               {Qt::Key_Right, Qt::NoModifier},
               {Qt::Key_Up, Qt::NoModifier},
               {Qt::Key_Down, Qt::NoModifier},
               {Qt::Key_Plus, Qt::NoModifier},
               {Qt::Key_Minus, Qt::NoModifier},
               {Qt::Key_A, Qt::NoModifier},
               {Qt::Key_Delete, Qt::NoModifier},
               {Qt::Key_Backspace, Qt::ShiftModifier},
               {Qt::Key_Backspace, Qt::ControlModifier},
               {Qt::Key_Home, Qt::ControlModifier},
               {Qt::Key_Home, Qt::AltModifier}};
  for (const auto& c : cases) {
    QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_FALSE(b().eventFilter(&f->widget(), &key)) << c.key << " " << c.modifiers;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_FALSE(b().eventFilter(&f->widget(), &release));
  }
  EXPECT_FALSE(rebuilt());
  EXPECT_EQ(A::centralNode(b()), n(1));
  // The pan-and-zoom navigator still gets the arrows.
  const Coord before = cameraCentre();
  f->key(Qt::Key_Left);
  EXPECT_NE(cameraCentre(), before);
}

TEST_F(BrevantKeys, KeysPassWhileTheComponentIsUnusable) {
  b().clear();
  EXPECT_FALSE(f->key(Qt::Key_Backspace));
  EXPECT_FALSE(f->key(Qt::Key_Home));
  b().viewChanged(nullptr);
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  EXPECT_FALSE(b().eventFilter(&f->widget(), &home));
}

TEST_F(BrevantKeys, AGreenBoxOfTheBarReCentresOnItsLevelsNode) {
  walkTo({1, 4});  // level 2: boxes 0 to 2 are green
  const struct {
    QPoint at;
    int expected;  // -1: nothing happens
  } cases[] = {{inBox(0), 0},
               {inBox(1), 1},
               {inBox(2), 4},
               {inPointOf(2), 4},
               {inBox(3), -1},
               {inPointOf(3), -1},
               {QPoint(138, 580), -1} /* the level number */,
               {QPoint(138, 520), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
    walkTo({});
    // Nothing highlighted: a press outside the green boxes then does nothing.
    ASSERT_TRUE(f->mouse(QEvent::MouseMove, QPoint(3, 3)));
    const node centreBefore = A::centralNode(b());
    markNeighbourhood();
    EXPECT_TRUE(f->mouse(QEvent::MouseButtonPress, c.at, Qt::LeftButton));
    if (c.expected < 0) {
      EXPECT_FALSE(rebuilt());
      EXPECT_EQ(A::centralNode(b()), centreBefore);
      continue;
    }
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(A::centralNode(b()), n(c.expected));
    EXPECT_EQ(centreChanges, n(c.expected) == centreBefore ? 0 : 1);
    EXPECT_TRUE(f->framedForChildren(n(c.expected)));
    // Back down to level 2 for the next case.
    A::recentre(b(), n(4));
  }
}

TEST_F(BrevantKeys, TheBarWinsOverAHighlightedChildButNotOverControlLeft) {
  walkTo({1});
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(4))));
  ASSERT_EQ(A::selectedNode(b()), n(4));
  EXPECT_TRUE(f->mouse(QEvent::MouseButtonPress, inBox(0), Qt::RightButton));
  EXPECT_EQ(A::centralNode(b()), n(0)) << "the press went to the box";
  walkTo({1});
  EXPECT_TRUE(f->mouse(QEvent::MouseButtonPress, inBox(1), Qt::LeftButton, Qt::ControlModifier));
  EXPECT_EQ(A::centralNode(b()), n(0)) << "control+left climbs wherever it is";
}

// Keys sent from a timer while a press's flight runs start nothing.
TEST_F(BrevantKeys, DuringAFlightKeysStartNoSecondFlight) {
  f->removePanAndZoom();
  QtGlSceneZoomAndPanAnimator::setDurationScale(0.5);
  walkTo({1});
  ASSERT_TRUE(f->mouse(QEvent::MouseMove, f->screenPoint(n(4))));
  bool ran = false, consumed = true;
  node centreDuring;
  int reached = 0;
  QTimer::singleShot(20, [&] {
    ran = QtGlSceneZoomAndPanAnimator::isAnimating();
    markNeighbourhood();
    f->spy().reset();
    consumed = f->key(Qt::Key_Backspace) | f->key(Qt::Key_Home);
    reached = f->spy().count(QEvent::KeyPress);
    centreDuring = A::centralNode(b());
  });
  ASSERT_TRUE(f->mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton));
  ASSERT_TRUE(ran) << "the flight ended before the timer fired";
  EXPECT_FALSE(consumed);
  EXPECT_EQ(reached, 2) << "the keys went on to the widget";
  EXPECT_FALSE(rebuilt());
  EXPECT_EQ(A::centralNode(b()), n(4));
  EXPECT_EQ(centreDuring, n(4));
  // After the flight the keys work again.
  EXPECT_TRUE(f->key(Qt::Key_Home));
  EXPECT_EQ(A::centralNode(b()), n(0));
}

}  // namespace
}  // namespace vornis
