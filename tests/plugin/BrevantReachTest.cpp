// Every child within reach: the framing a re-centring chooses (the
// children's row readable above the depth bar), the row that resolves the
// pointer to the nearest child by its span, and the nodes of the view that
// are not children, outlined when hovered and a press away.
#include <gtest/gtest.h>

#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <QImage>
#include <set>

#include "BrevantTestSupport.h"
#include "ChildRow.h"
#include "DepthBarSlots.h"
#include "SubtreeFraming.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

// --- The framing's geometry ------------------------------------------------

constexpr int W = 800, H = 600, BAND = 72;

BoundingBox box(double x0, double y0, double x1, double y1) {
  return BoundingBox(Coord(float(x0), float(y0), 0), Coord(float(x1), float(y1), 0));
}

// What the widget shows of a world box when the animator fits target to it.
struct Shown {
  double scale, left, top;  // pixels per unit; the target's left and top edges, in world units
  double x(double worldX) const { return (worldX - left) * scale; }
  double yDown(double worldY) const { return (top - worldY) * scale; }
};
Shown shown(const BoundingBox& target) {
  return {W / double(target.width()), target.min.x, target.max.y};
}

struct FramingCase {
  const char* name;
  BoundingBox row, subtree;
  double levelStep, closestGap, thickness;
  // Expected: the row's share of the free width (at least), whether the
  // subtree is framed whole, and whether the row is at the free area's top.
  double rowShare;
  bool whole, rowAtTop;
  double shownBelowTop = 0;  // world units below the row's top the view must show
};

TEST(SubtreeFraming, TheRowIsReadableAndTheSubtreeWholeWhereThatFits) {
  const SubtreeFraming framing(W, H, BAND);
  const double freeW = framing.freeRight() - framing.freeLeft();
  const FramingCase cases[] = {
      // A small subtree: a fit of its box draws its nodes large; kept.
      {"a small subtree is framed whole", box(-2, -1, 2, 0.5), box(-2, -5.5, 2, 0.5), 2.5, 1.5, 1,
       0.4, true, false},
      // Twelve levels of ten narrow chains: the levels kept fit whole; the
      // row is the subtree's full width.
      {"a deep narrow subtree is kept whole, its row its full width", box(-7.5, -3, 7.5, 0.5),
       box(-7.5, -30, 7.5, 0.5), 2.5, 1.5, 1, 0.3, true, false},
      // Thirty levels of a row with a wide subtree below: the row fills the
      // width, the levels run out at the bottom, the centre at the top.
      {"a deep wide subtree: the row fills the width", box(-200, -3, 200, 0.5),
       box(-600, -300, 600, 0.5), 2.5, 40, 1, 0.99, false, true},
      // A 63-level caterpillar: two children a few units apart. Zoomed for
      // the row, three levels; but the row is readable with fourteen levels
      // in view, so fourteen it is (the deepest a click away).
      {"a deep caterpillar keeps fourteen levels in view", box(-1.25, -3, 1.25, 0.5),
       box(-2, -157, 40, 0.5), 2.5, 2.5, 1, 0.04, false, true, 33.4},
      // One huge sibling: its leaves make the subtree twice the row's width.
      {"beside one huge sibling the row fills the width", box(0, -3, 2260, 0.5),
       box(-2250, -5.5, 2260, 0.5), 2.5, 1.5, 1, 0.99, false, false},
      // A leaf: the host's bound, a third of the shorter side.
      {"a leaf is shown at a third of the view", box(-0.5, -0.5, 0.5, 0.5),
       box(-0.5, -0.5, 0.5, 0.5), 0, 0, 1, 200.0 / 720, true, false},
      // An icicle's bar and its children fill the width already: kept whole,
      // the bars' thinner side (not their length) bounds the zoom.
      {"an icicle's bars are framed by their subtree", box(0, -56, 300, 0), box(0, -164, 300, 0),
       36, 100, 20, 0.99, true, false},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundingBox target =
        framing.target({c.row, c.levelStep, c.closestGap}, c.subtree, c.thickness, 4.0 / 3);
    ASSERT_TRUE(target.isValid());
    EXPECT_NEAR(target.width() / target.height(), 4.0 / 3, 1e-3) << "the viewport's aspect";
    const Shown s = shown(target);
    // The row lies in the free area: within the margins, above the bar.
    const double rowLeft = s.x(c.row.min.x), rowRight = s.x(c.row.max.x);
    const double rowTop = s.yDown(c.row.max.y), rowBottom = s.yDown(c.row.min.y);
    EXPECT_GE(rowLeft, framing.freeLeft() - 0.5);
    EXPECT_LE(rowRight, framing.freeRight() + 0.5);
    EXPECT_GE(rowTop, H - framing.freeTop() - 0.5);
    EXPECT_LE(rowBottom, H - framing.freeBottom() + 0.5) << "nothing of the row under the bar";
    EXPECT_GE((rowRight - rowLeft) / freeW, c.rowShare - 1e-3);
    const bool whole = s.x(c.subtree.min.x) >= framing.freeLeft() - 0.5 &&
                       s.x(c.subtree.max.x) <= framing.freeRight() + 0.5 &&
                       s.yDown(c.subtree.min.y) <= H - framing.freeBottom() + 0.5;
    EXPECT_EQ(whole, c.whole);
    if (c.rowAtTop) EXPECT_NEAR(rowTop, H - framing.freeTop(), 0.5) << "the centre at the top";
    if (c.shownBelowTop > 0)
      EXPECT_GE((H - framing.freeBottom() - rowTop) / s.scale, c.shownBelowTop - 1e-6)
          << "the levels kept in view";
    // The thickest node never beyond a third of the shorter side.
    EXPECT_LE(c.thickness * s.scale, SubtreeFraming::MAX_NODE_SHARE * H + 1e-6);
  }
  // Nothing to frame: the subtree's box is handed on as it is.
  const BoundingBox none;
  EXPECT_FALSE(framing.target({none, 0, 0}, none, 1, 4.0 / 3).isValid());
  EXPECT_FALSE(SubtreeFraming(100, 60, BAND).hasFreeArea());
}

// A reserved box takes the side of the free area that costs it least.
TEST(SubtreeFraming, AReservedBoxTakesTheCheapestSideOfTheFreeArea) {
  struct Case {
    const char* name;
    BoundingBox reserved;             // widget pixels, y up
    double left, right, bottom, top;  // the free area after it
  };
  const SubtreeFraming plain(W, H, BAND);
  const double g = SubtreeFraming::RESERVED_GAP;
  const Case cases[] = {
      {"a wide legend at the top right gives up the top", box(500, 450, 790, 590), plain.freeLeft(),
       plain.freeRight(), plain.freeBottom(), 450 - g},
      {"a tall one gives up the right", box(650, 150, 790, 590), plain.freeLeft(), 650 - g,
       plain.freeBottom(), plain.freeTop()},
      {"a scale bar at the top left gives up the left", box(10, 300, 120, 590), 120 + g,
       plain.freeRight(), plain.freeBottom(), plain.freeTop()},
      {"a box outside the free area changes nothing", box(0, 0, 30, 30), plain.freeLeft(),
       plain.freeRight(), plain.freeBottom(), plain.freeTop()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubtreeFraming framing(W, H, BAND);
    framing.reserve(c.reserved);
    EXPECT_DOUBLE_EQ(framing.freeLeft(), c.left);
    EXPECT_DOUBLE_EQ(framing.freeRight(), c.right);
    EXPECT_DOUBLE_EQ(framing.freeBottom(), c.bottom);
    EXPECT_DOUBLE_EQ(framing.freeTop(), c.top);
    // A frame made then keeps the row out of the box.
    const BoundingBox row = box(-200, -3, 200, 0.5);
    const BoundingBox target =
        framing.target({row, 2.5, 40, 10}, box(-600, -300, 600, 0.5), 1, 4.0 / 3);
    const Shown s = shown(target);
    const double rowLeft = s.x(row.min.x), rowRight = s.x(row.max.x);
    const double rowTop = H - s.yDown(row.max.y), rowBottom = H - s.yDown(row.min.y);  // y up
    const bool inside = rowRight > c.reserved.min.x && rowLeft < c.reserved.max.x &&
                        rowTop > c.reserved.min.y && rowBottom < c.reserved.max.y;
    EXPECT_FALSE(inside) << rowLeft << ".." << rowRight << " x " << rowBottom << ".." << rowTop;
  }
}

// --- The depth bar's boxes ----------------------------------------------------

TEST(DepthBarSlots, EveryLevelWhileBoxesFitThenTheRootTheCentresNeighboursAndTheLast) {
  struct Case {
    const char* name;
    int width, levels, centre;
    std::vector<int> shown;  // each slot's level, -1 for an elided run
  };
  const int E = DepthBarSlots::ELIDED;
  const Case cases[] = {
      {"twenty levels fit 800 px", 800, 20, 7, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      // The ancestors first: three above the centre, two below.
      {"a chain, 399 down", 400, 1500, 399, {0, E, 396, 397, 398, 399, 400, 401, E, 1499}},
      {"at the root", 400, 1500, 0, {0, 1, 2, 3, 4, 5, 6, 7, E, 1499}},
      {"at the last level",
       400,
       1500,
       1499,
       {0, E, 1492, 1493, 1494, 1495, 1496, 1497, 1498, 1499}},
      {"two digits take 20 px", 400, 30, 3, {0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                             10, 11, 12, 13, 14, 15, 16, 17, E, 29}},
      {"one level too many", 200, 11, 5, {0, 1, 2, 3, 4, 5, 6, 7, E, 10}},
      {"a narrow widget keeps five", 60, 50, 20, {0, E, 20, E, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DepthBarSlots slots(c.width, c.levels, c.centre);
    std::vector<int> shown;
    for (int i = 0; i < slots.count(); ++i) shown.push_back(slots.level(i));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(slots.everyLevel(), int(c.shown.size()) == c.levels);
    // Runs and boxes cover every level once, in order.
    int next = 0;
    for (int i = 0; i < slots.count(); ++i) {
      EXPECT_EQ(slots.firstLevel(i), next);
      next = slots.lastLevel(i) + 1;
      if (slots.level(i) != E) EXPECT_EQ(slots.slotOf(slots.level(i)), i);
    }
    EXPECT_EQ(next, c.levels);
  }
}

// --- The row's spans ---------------------------------------------------------

TEST(ChildRow, EachChildOwnsThePartOfTheRowNearestToIt) {
  const node a(10), b(11), c(12), d(13);
  // Marks of one unit at x 0, 1, 1.2 and 10 (a and b touch, b and c
  // overlap), on a row 2.5 under the centre; ten pixels a unit.
  std::vector<ChildRow::Child> children{{d, 10, -2.5, 0.5, 0.5},
                                        {a, 0, -2.5, 0.5, 0.5},
                                        {c, 1.2, -2.5, 0.5, 0.5},
                                        {b, 1, -2.5, 0.5, 0.5}};
  ChildRow row;
  row.assign(children, 0.0);
  const double pixel = 0.1;
  struct Case {
    double x, y;
    node expected;
  };
  const Case cases[] = {
      {0.4, -2.5, a},    // inside a
      {0.75, -2.5, b},   // inside b, a quarter from a
      {1.08, -2.5, b},   // inside both b and c: the nearer centre
      {1.15, -2.5, c},   // the same, nearer c
      {5, -2.5, c},      // in the gap: c's span is 3.3 away, d's 4.5
      {7, -2.5, d},      // nearer d
      {-1.2, -2.5, a},   // left of the row, within its 8 pixels and the mark
      {-1.5, -2.5, {}},  // beyond them
      {11.4, -2.5, d},
      {11.5, -2.5, {}},
      // The band: the marks (-3 to -2) and half the free height to the
      // centre's level (0.75 units: 7.5 pixels, within 2 to 12).
      {5, -1.3, c},
      {5, -1.2, {}},
      {5, -3.7, c},
      {5, -3.8, {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(row.at(k.x, k.y, pixel), k.expected) << "at " << k.x << ", " << k.y;
  // Close in (100 pixels a unit) the band reaches 12 pixels at most beyond
  // the marks; far out (2 pixels a unit) 2 pixels at least beyond the marks,
  // which are never under 3 pixels (1.5 a side, 0.75 units).
  EXPECT_EQ(row.at(5, -2.0 + 0.11, 0.01), c);
  EXPECT_EQ(row.at(5, -2.0 + 0.13, 0.01), node());
  EXPECT_EQ(row.at(5, -2.5 + 0.75 + 0.95, 0.5), c);
  EXPECT_EQ(row.at(5, -2.5 + 0.75 + 1.05, 0.5), node());
  ChildRow empty;
  EXPECT_EQ(empty.at(0, 0, 1), node());
}

// --- Through the navigator -------------------------------------------------------

class BrevantReach : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void TearDown() override { QtGlSceneZoomAndPanAnimator::setDurationScale(1); }
};

// A row where the tidy layout packs small siblings beside a large one:
// sweeping the pointer along it highlights, at each pixel, the child whose
// mark is nearest, and every child that owns a pixel of its own somewhere.
TEST_F(BrevantReach, SweepingTheRowHighlightsTheNearestChildEverywhere) {
  // 0: root; 1: a child with 300 leaves; 2..13: twelve leaves after it.
  std::vector<int> parents{-1, 0};
  for (int i = 0; i < 12; ++i) parents.push_back(0);
  for (int i = 0; i < 300; ++i) parents.push_back(1);
  TestTree tree = makeTree(parents);
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  auto* layout = tree.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  const int y = f.screenPoint(tree.nodes[2]).y();
  std::set<node> reached;
  int disagreements = 0;
  for (int x = 0; x < f.widget().width(); ++x) {
    f.mouse(QEvent::MouseMove, QPoint(x, y));
    const node hovered = A::selectedNode(b);
    // The nearest child's mark, by the pixel's centre (marks are points here).
    const Camera& camera = f.widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera();
    node nearest;
    double best = 1e18;
    for (int i = 1; i <= 13; ++i) {
      const double px = camera.worldTo2DViewport(layout->getNodeValue(tree.nodes[i])).x;
      const double half = 0.5 / camera.getPixelSize();
      const double d = std::max(0.0, std::fabs(px - (x + 0.5)) - half);
      if (d < best) best = d, nearest = tree.nodes[i];
    }
    if (best > 8 + 2) {
      EXPECT_FALSE(hovered.isValid()) << "off the row's ends at " << x;
      continue;
    }
    if (hovered.isValid()) reached.insert(hovered);
    if (hovered != nearest) ++disagreements;
  }
  // Ties between two marks in one pixel may go either way.
  EXPECT_LE(disagreements, 3);
  // The large child and at least the small ones that own a pixel somewhere.
  EXPECT_TRUE(reached.count(tree.nodes[1]));
  EXPECT_GE(reached.size(), 8u) << "the small siblings are told apart";
}

// A grandchild, the root seen from a child and a deep node are outlined
// and reported when hovered; a press re-centres on them with one flight.
TEST_F(BrevantReach, ANodeThatIsNotAChildIsOutlinedAndAPressAway) {
  // 0 root; 1, 2, 3 its children; 4, 5 children of 1; 6 a child of 4.
  TestTree tree = makeTree({-1, 0, 0, 0, 1, 1, 4});
  NavigatorFixture f(tree.graph.get());
  Brevant& b = f.brevant();
  NavigationState& navigation = f.widget().navigation();
  int centreChanges = 0;
  QObject::connect(&navigation, &NavigationState::centreChanged, [&] { ++centreChanges; });
  auto grey = [&](int i) {
    // Grey pixels of the outline around node i's mark.
    const QImage frame = f.widget().grabFrame();
    const QPoint at = f.screenPoint(tree.nodes[i]);
    int count = 0;
    for (int dy = -45; dy <= 45; ++dy)
      for (int dx = -45; dx <= 45; ++dx) {
        const QPoint p(at.x() + dx, at.y() + dy);
        if (!frame.rect().contains(p)) continue;
        const QRgb c = frame.pixel(p);
        if (std::abs(qRed(c) - 120) < 25 && std::abs(qGreen(c) - 120) < 25 &&
            std::abs(qBlue(c) - 120) < 25)
          ++count;
      }
    return count;
  };
  const int before = grey(4);
  ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[4])));
  EXPECT_FALSE(A::selectedNode(b).isValid()) << "not a child: no green highlight";
  EXPECT_EQ(A::hoveredOther(b), tree.nodes[4]);
  EXPECT_EQ(navigation.hovered(), tree.nodes[4]);
  EXPECT_GT(grey(4), before + 8) << "a grey outline around the grandchild";
  // Tab moves the highlight to a child: the outline goes with the pointer's node.
  f.key(Qt::Key_Tab);
  EXPECT_TRUE(A::selectedNode(b).isValid());
  EXPECT_FALSE(A::hoveredOther(b).isValid());
  EXPECT_LE(grey(4), before + 2);
  ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[4])));
  EXPECT_EQ(A::hoveredOther(b), tree.nodes[4]);
  // Onto a child: the green highlight, the outline gone.
  ASSERT_TRUE(f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[2])));
  EXPECT_EQ(A::selectedNode(b), tree.nodes[2]);
  EXPECT_FALSE(A::hoveredOther(b).isValid());
  EXPECT_LE(grey(4), before + 2);
  // Back to the grandchild and press: straight there, one re-centring.
  f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[4]));
  centreChanges = 0;
  f.mouse(QEvent::MouseButtonPress, f.screenPoint(tree.nodes[4]), Qt::LeftButton);
  EXPECT_EQ(A::centralNode(b), tree.nodes[4]);
  EXPECT_EQ(centreChanges, 1);
  EXPECT_TRUE(f.framedForChildren(tree.nodes[4]));
  // From there the root is a node of the view too; the centre is never hovered.
  f.mouse(QEvent::MouseMove, f.screenPoint(tree.nodes[4]));
  EXPECT_FALSE(navigation.hovered().isValid());
  EXPECT_FALSE(A::hoveredOther(b).isValid());
  const QPoint root = f.screenPoint(tree.nodes[0]);
  if (f.widget().rect().contains(root)) {
    f.mouse(QEvent::MouseMove, root);
    EXPECT_EQ(navigation.hovered(), tree.nodes[0]);
    f.mouse(QEvent::MouseButtonPress, root, Qt::LeftButton);
    EXPECT_EQ(A::centralNode(b), tree.nodes[0]);
  }
  // Empty space: nothing hovered, nothing pressed.
  f.mouse(QEvent::MouseMove, QPoint(2, 2));
  EXPECT_FALSE(navigation.hovered().isValid());
  const node centre = A::centralNode(b);
  f.mouse(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
  EXPECT_EQ(A::centralNode(b), centre);
}

// Twelve levels of narrow chains under ten children: the flight gives the
// children's row the view's width (a fit of the whole subtree would leave
// ten labels a few pixels each), the children in view above the bar.
TEST_F(BrevantReach, ADeepNarrowSubtreeShowsItsChildrenAcrossItsWidth) {
  std::vector<int> parents{-1, 0};  // 0 root, 1 the subtree's top
  for (int chain = 0; chain < 10; ++chain) {
    int above = 1;
    for (int level = 0; level < 12; ++level) {
      parents.push_back(above);
      above = int(parents.size()) - 1;
    }
  }
  TestTree tree = makeTree(parents);
  NavigatorFixture f(tree.graph.get());
  A::recentre(f.brevant(), tree.nodes[1]);
  EXPECT_TRUE(f.framedForChildren(tree.nodes[1]));
  // The row's width, from the first child's mark to the last's, against
  // the subtree's (every node's mark).
  int left = f.widget().width(), right = 0, subtreeLeft = left, subtreeRight = 0;
  forEach(tree.graph->getOutNodes(tree.nodes[1]), [&](node c) {
    const int x = f.screenPoint(c).x();
    left = std::min(left, x);
    right = std::max(right, x);
  });
  std::vector<node> below;
  dfs(tree.nodes[1], tree.graph.get(), below);
  for (node n : below) {
    const QPoint p = f.screenPoint(n);
    subtreeLeft = std::min(subtreeLeft, p.x());
    subtreeRight = std::max(subtreeRight, p.x());
    if (getRootNode(n, tree.graph.get()) == tree.nodes[1])
      EXPECT_TRUE(f.widget().rect().contains(p)) << "every child is in view";
  }
  EXPECT_TRUE(right - left >= 0.6 * f.widget().width() ||
              (left <= subtreeLeft + 1 && right >= subtreeRight - 1))
      << "row " << left << ".." << right << ", subtree " << subtreeLeft << ".." << subtreeRight;
}

}  // namespace
}  // namespace vornis
