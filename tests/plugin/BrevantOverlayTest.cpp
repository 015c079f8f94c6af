// The overlay the navigator draws over a real Coravel view, read back from
// the rendered frame: the veil, the undimmed neighbourhood and the depth bar.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlComplexPolygon.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLabel.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Names.h>
#include <QImage>
#include <cmath>
#include <functional>

#include "BrevantTestSupport.h"
#include "DepthBarSlots.h"
#include "TextReading.h"

namespace vornis {
namespace {

using A = BrevantTestAccess;

const Color BACKGROUND(0, 0, 128, 255);
const Color BLACK(0, 0, 0, 255);

// Source-over blending of colour c with alpha a (0..255) over dst, per channel.
Color over(Color c, int a, Color dst) {
  auto mix = [a](int s, int d) {
    return static_cast<unsigned char>(std::lround((s * a + d * (255 - a)) / 255.0));
  };
  return Color(mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), 255);
}

const Color VEILED = over(Color(255, 255, 255), 100, BACKGROUND);
const Color GREEN_BOX = over(Color(0, 255, 0), 150, VEILED);
const Color ORANGE_BOX = over(Color(255, 85, 0), 150, VEILED);
const Color GREY_BOX = over(Color(128, 128, 128), 150, VEILED);

class BrevantOverlay : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }

  // Shows graph at 800 x 600 over a dark blue background, with the camera of
  // "Main" moved far away so that only the overlay's 2D parts are visible.
  void show(Graph* graph, bool hideTree = true) {
    f = std::make_unique<NavigatorFixture>(graph, 800, 600);
    f->widget().getScene()->setBackgroundColor(BACKGROUND);
    if (hideTree)
      f->widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().setCenter(Coord(1e7, 1e7));
  }

  // Renders the widget on screen and reads its framebuffer's colours back
  // (the framebuffer's alpha, lowered by the overlay's blending, is left out).
  void grab() {
    f->widget().draw();
    frame = f->widget().grabFrameBuffer(false);
    ASSERT_EQ(frame.width(), 800);
    ASSERT_EQ(frame.height(), 600);
  }

  // The pixel whose lower-left corner is (x, y) in 2D coordinates (y up).
  Color at(int x, int y) const {
    QRgb p = frame.pixel(x, frame.height() - 1 - y);
    return Color(qRed(p), qGreen(p), qBlue(p), 255);
  }

  ::testing::AssertionResult near(Color expected, int x, int y) const {
    Color got = at(x, y);
    if (std::abs(got.r - expected.r) <= 3 && std::abs(got.g - expected.g) <= 3 &&
        std::abs(got.b - expected.b) <= 3)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << "," << y << "): " << got << ", expected " << expected;
  }

  // Whether some pixel of the 2D rectangle [x0, x1] x [y0, y1] is text-black.
  bool hasText(int x0, int x1, int y0, int y1) const {
    for (int x = std::max(0, x0); x <= std::min(799, x1); ++x)
      for (int y = std::max(0, y0); y <= std::min(599, y1); ++y) {
        Color c = at(x, y);
        if (c.r < 60 && c.g < 60 && c.b < 60) return true;
      }
    return false;
  }

  // The bounding box of the text-black pixels of the 2D rectangle
  // [x0, x1] x [y0, y1].
  struct Ink {
    int left = 800, right = -1, bottom = 600, top = -1;
    bool any() const { return right >= 0; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (bottom + top) / 2.0; }
  };
  Ink inkIn(int x0, int x1, int y0, int y1) const {
    Ink ink;
    for (int x = std::max(0, x0); x <= std::min(799, x1); ++x)
      for (int y = std::max(0, y0); y <= std::min(599, y1); ++y)
        if (hasText(x, x, y, y)) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
        }
    return ink;
  }

  // What tesseract reads in the 2D rectangle [x0, x1] x [y0, y1].
  std::string read(int x0, int x1, int y0, int y1) const {
    return testsupport::readLine(frame, QRect(QPoint(x0, 599 - y1), QPoint(x1, 599 - y0)));
  }

  // The darkest of the two pixel rows that a horizontal line at y touches.
  int lineDarkness(int x, int y) const {
    auto brightness = [](Color c) { return std::max({int(c.r), int(c.g), int(c.b)}); };
    return std::min(brightness(at(x, y)), brightness(at(x, y - 1)));
  }

  TestTree tree;  // outlives the view that shows it
  std::unique_ptr<NavigatorFixture> f;
  QImage frame;
};

// Root 0; a (1) -> b (2) -> c (3) gives "a" a "Depth" of 2; x (4) -> y -> z -> w
// (7) makes five levels.
TestTree workedExampleTree() {
  return makeTree({-1, 0, 1, 2, 0, 4, 5, 6}, {"Root", "Alpha", "b", "c", "x", "y", "z", "w"});
}

TEST_F(BrevantOverlay, WorkedExampleAt800x600) {
  ASSERT_TRUE(testsupport::haveTesseract()) << "tesseract (scripts/deps) reads the overlay";
  tree = workedExampleTree();
  show(tree.graph.get());
  Brevant& b = f->brevant();
  ASSERT_EQ(A::maxDepth(b), 5);
  A::buildNeighborhoodGraph(b, tree.nodes[1], tree.graph.get());
  grab();
  EXPECT_TRUE(near(VEILED, 400, 300)) << "the veil";
  EXPECT_TRUE(near(VEILED, 20, 100));
  const int starts[] = {40, 180, 320, 460, 600};
  const Color fills[] = {GREEN_BOX, GREEN_BOX, ORANGE_BOX, ORANGE_BOX, GREY_BOX};
  for (int i = 0; i < 5; ++i) {
    const int x = starts[i];
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_TRUE(near(fills[i], x + 25, 45));
    EXPECT_TRUE(near(fills[i], x + 135, 63));
    // Each box's point fills the next box's notch.
    EXPECT_TRUE(near(fills[i], x + 150, 55));
    // Outside the row: above the boxes and between the bar and the numbers.
    EXPECT_TRUE(near(VEILED, x + 25, 75));
    // Outlines: bottom edge at y = 40, top edge at y = 70.
    EXPECT_LT(lineDarkness(x + 50, 40), 110);
    EXPECT_LT(lineDarkness(x + 50, 70), 110);
    // Labels in the green boxes only: the root's and the centre's, centred in
    // their boxes at (x + 80, 55).
    EXPECT_EQ(hasText(x + 30, x + 130, 44, 66), i <= 1);
    if (i <= 1) {
      const Ink label = inkIn(x + 21, x + 139, 41, 69);
      EXPECT_NEAR(label.centreX(), x + 80, 3);
      EXPECT_NEAR(label.centreY(), 55, 4);
      EXPECT_EQ(read(x + 30, x + 130, 44, 66), i == 0 ? "Root" : "Alpha");
    }
    // The number under every box: "i", centred at (x + 80, 20) in its box of
    // 140 / 1.5 by 16 pixels.
    const Ink number = inkIn(x + 30, x + 130, 10, 30);
    ASSERT_TRUE(number.any());
    EXPECT_NEAR(number.centreX(), x + 80, 2);
    EXPECT_NEAR(number.centreY(), 20, 3);
    EXPECT_GE(number.left, x + 80 - 140 / 1.5 / 2);
    EXPECT_LE(number.right, x + 80 + 140 / 1.5 / 2);
    EXPECT_GE(number.bottom, 12);
    EXPECT_LE(number.top, 28);
    const int at = int(number.centreX());
    EXPECT_EQ(read(at - 20, at + 20, 10, 30), std::to_string(i));
  }
  EXPECT_TRUE(near(VEILED, 20, 55)) << "left of the first box";
  EXPECT_TRUE(near(VEILED, 780, 55)) << "right of the last point";
  // The caption reads "Depth :" in its box at the bottom-left: widened from
  // the margin's 32 pixels to be readable (2 to 62), left of level 0's
  // number, in the text row centred at y = 10.
  const Ink caption = inkIn(0, 72, 0, 38);
  ASSERT_TRUE(caption.any());
  EXPECT_GE(caption.left, 2);
  EXPECT_LE(caption.right, 62);
  EXPECT_GE(caption.bottom, 2);
  EXPECT_LE(caption.top, 18);
  EXPECT_NEAR(caption.centreY(), 10, 3);
  EXPECT_EQ(read(0, 66, 0, 20), "Depth :");
}

TEST_F(BrevantOverlay, OneLevelTree) {
  tree = makeTree({-1}, {"Solo"});
  show(tree.graph.get());
  ASSERT_EQ(A::maxDepth(f->brevant()), 1);
  grab();
  EXPECT_TRUE(near(GREEN_BOX, 50, 45));
  EXPECT_TRUE(near(GREEN_BOX, 690, 63));
  EXPECT_TRUE(near(GREEN_BOX, 750, 55)) << "the point";
  EXPECT_TRUE(near(VEILED, 795, 68));
  EXPECT_TRUE(hasText(300, 500, 44, 66)) << "the root's label";
  EXPECT_TRUE(hasText(385, 415, 12, 28)) << "the number 0";
  // The bar leaves the caption no margin; it gets a box of its own to stay readable.
  EXPECT_TRUE(hasText(0, 70, 0, 20)) << "the caption";
  EXPECT_FALSE(hasText(75, 300, 0, 30)) << "nothing else left of the number";
}

// 40 levels at 800 pixels: a level is 18 pixels wide, and two thirds of it
// cannot show a two-digit number at the smallest readable size. The numbers
// take the level's width and are drawn whole, not elided to "…".
TEST_F(BrevantOverlay, TwoDigitLevelNumbersAreDrawnWhole) {
  std::vector<int> parents(40);
  std::vector<std::string> labels(40);
  for (int i = 0; i < 40; ++i) {
    parents[i] = i - 1;
    labels[i] = "n" + std::to_string(i);
  }
  tree = makeTree(parents, labels);
  show(tree.graph.get());
  ASSERT_EQ(A::maxDepth(f->brevant()), 40);
  grab();
  const int boxWidth = 18, arrowOffset = 2, startOffset = 39;
  for (int i : {9, 12, 27, 39}) {
    SCOPED_TRACE("level " + std::to_string(i));
    const int centre = startOffset + i * boxWidth + boxWidth / 2 + arrowOffset / 2;
    // Digits are dark over most of the line's height; an ellipsis only in its dots.
    int low = 600, high = -1, left = 800, right = -1;
    for (int x = centre - boxWidth / 2; x <= centre + boxWidth / 2; ++x)
      for (int y = 10; y <= 30; ++y)
        if (hasText(x, x, y, y)) {
          low = std::min(low, y), high = std::max(high, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_GE(high - low, 6) << "digits, not dots";
    EXPECT_GE(right - left, i >= 10 ? 8 : 3);
  }
}

// 40 levels at 800 pixels leave the caption a margin of 39 pixels left of
// the bar. Where it is widened to be read, it stops short of level 0's
// number: the number "0" stands alone in its box, and no caption ink is
// right of that box's left edge.
TEST_F(BrevantOverlay, TheCaptionKeepsClearOfLevelZerosNumber) {
  ASSERT_TRUE(testsupport::haveTesseract()) << "tesseract (scripts/deps) reads the overlay";
  std::vector<int> parents(40);
  for (int i = 0; i < 40; ++i) parents[i] = i - 1;
  tree = makeTree(parents);
  show(tree.graph.get());
  ASSERT_EQ(A::maxDepth(f->brevant()), 40);
  grab();
  const int startOffset = 39, boxWidth = 18, arrowOffset = 2;
  const int numberCentre = startOffset + boxWidth / 2 + arrowOffset / 2;  // 49
  const int numberLeft = numberCentre - boxWidth / 2;                     // its widest box
  EXPECT_TRUE(hasText(2, numberLeft - 2, 2, 18)) << "the caption";
  // Too narrow for "Depth : ", it keeps its word rather than an elided caption.
  EXPECT_EQ(read(0, numberLeft - 1, 0, 20), "Depth");
  // Under the numbers' row (y below 12) only the caption has ink.
  EXPECT_FALSE(hasText(numberLeft, numberLeft + 40, 0, 11)) << "the caption reaches the number";
  // The number is the only ink of its box, and it is whole.
  EXPECT_TRUE(hasText(numberCentre - 3, numberCentre + 3, 12, 28)) << "the number 0";
  EXPECT_FALSE(hasText(numberLeft, numberCentre - 5, 12, 28)) << "the caption in 0's box";
}

TEST_F(BrevantOverlay, LevelCountBelowOneIsDrawnAsOneLevel) {
  tree = workedExampleTree();
  show(tree.graph.get());
  for (int levels : {0, -3}) {
    A::setMaxDepth(f->brevant(), levels);
    grab();
    EXPECT_TRUE(near(GREEN_BOX, 50, 45)) << levels;
    EXPECT_TRUE(near(GREEN_BOX, 750, 55)) << levels;
  }
}

// A path deeper than the widget is wide (one box per level would be a
// pixel or less): the bar keeps boxes of three digits' width, the root's,
// those around the centre and the last, each coloured for its level, with
// runs between; the numbers are drawn.
TEST_F(BrevantOverlay, MoreLevelsThanPixelsKeepReadableBoxesAroundTheCentre) {
  std::vector<int> parents(1000);
  std::vector<std::string> labels(1000);
  for (int i = 0; i < 1000; ++i) {
    parents[i] = i - 1;
    labels[i] = "n" + std::to_string(i);
  }
  tree = makeTree(parents, labels);
  show(tree.graph.get());
  ASSERT_EQ(A::maxDepth(f->brevant()), 1000);
  for (int centre : {999, 333}) {
    SCOPED_TRACE(centre);
    A::buildNeighborhoodGraph(f->brevant(), tree.nodes[centre], tree.graph.get());
    grab();
    const DepthBarSlots slots(800, 1000, centre);
    ASSERT_EQ(slots.count(), 800 / 30);
    const int share = 800 / slots.count(), arrowOffset = share / 8;
    const int boxWidth = share - arrowOffset;
    const int startOffset = (800 - slots.count() * boxWidth) / 2 - arrowOffset / 2;
    for (int i = 0; i < slots.count(); ++i) {
      SCOPED_TRACE("slot " + std::to_string(i));
      const int first = slots.firstLevel(i);
      const Color fill = first <= centre ? GREEN_BOX : ORANGE_BOX;
      EXPECT_TRUE(near(fill, startOffset + i * boxWidth + arrowOffset + 3, 45));
    }
    EXPECT_TRUE(hasText(410, 799, 10, 30)) << "numbers";
    EXPECT_TRUE(hasText(0, 390, 10, 30));
    f.reset();
    show(tree.graph.get());
  }
}

// What the overlay's GL state does, seen in its pixels: whatever state the
// view's drawing leaves behind (a colour channel masked, blending off or
// adding, a depth test that passes nothing, wide lines and points, polygons
// as outlines, a texture or lighting on), the overlay's veil, neighbourhood
// and depth bar come out pixel for pixel as over a clean state.
TEST_F(BrevantOverlay, TheOverlayLooksTheSameWhateverStateTheViewLeaves) {
  tree = workedExampleTree();
  show(tree.graph.get(), false);
  Brevant& b = f->brevant();
  A::buildNeighborhoodGraph(b, tree.nodes[1], tree.graph.get());
  GlMainWidget& w = f->widget();
  w.makeCurrent();
  GLuint black = 0;
  glGenTextures(1, &black);
  const unsigned char texel[4] = {0, 0, 0, 255};
  glBindTexture(GL_TEXTURE_2D, black);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"a clean state", [] {}},
      {"red and blue masked", [] { glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE); }},
      {"blending off", [] { glDisable(GL_BLEND); }},
      {"adding blend",
       [] {
         glEnable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ONE);
       }},
      {"a depth test that passes nothing",
       [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_NEVER);
       }},
      {"wide lines and points",
       [] {
         glLineWidth(7.f);
         glPointSize(9.f);
       }},
      {"front faces as outlines", [] { glPolygonMode(GL_FRONT, GL_LINE); }},
      {"a black texture",
       [black] {
         glEnable(GL_TEXTURE_2D);
         glBindTexture(GL_TEXTURE_2D, black);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
       }},
      {"lighting without lights",
       [] {
         glEnable(GL_LIGHTING);
         glDisable(GL_LIGHT0);
       }},
  };
  auto render = [&](const Case& c) {
    w.makeCurrent();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, w.width(), w.height());
    glClearColor(0, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    c.leave();
    b.draw(&w);
    glFinish();
    QImage image(w.width(), w.height(), QImage::Format_RGBA8888);
    glReadPixels(0, 0, w.width(), w.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glPopAttrib();
    return image;
  };
  const QImage clean = render(cases[0]);
  for (const Case& c : cases) {
    const QImage image = render(c);
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        differing += (image.pixel(x, y) & 0xFFFFFF) != (clean.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "left behind: " << c.name;
  }
  // The clean picture is the overlay: the veil, a green box, a box's outline.
  const auto colour = [&](int x, int y) {
    const QRgb p = clean.pixel(x, y);
    return Color(qRed(p), qGreen(p), qBlue(p), 255);
  };
  EXPECT_EQ(colour(65, 45), GREEN_BOX);
  EXPECT_LT(std::max({colour(90, 40).r, colour(90, 40).g, colour(90, 40).b}), 110);
  w.makeCurrent();
  glDeleteTextures(1, &black);
}

TEST_F(BrevantOverlay, UnusableComponentDrawsNothing) {
  tree = workedExampleTree();
  show(tree.graph.get());
  A::setCanUseInteractor(f->brevant(), false);
  EXPECT_FALSE(f->brevant().draw(&f->widget()));
  grab();
  EXPECT_TRUE(near(BACKGROUND, 400, 300));
  EXPECT_TRUE(near(BACKGROUND, 65, 45));
  EXPECT_FALSE(hasText(0, 799, 0, 80));
}

TEST_F(BrevantOverlay, NothingIsDrawnWithoutADisplayGraph) {
  tree = workedExampleTree();
  show(tree.graph.get());
  f->brevant().clear();
  EXPECT_TRUE(f->brevant().draw(&f->widget()));
  grab();
  EXPECT_TRUE(near(BACKGROUND, 400, 300));
  EXPECT_TRUE(near(BACKGROUND, 65, 45));
}

TEST_F(BrevantOverlay, NeighbourhoodShowsUndimmedOverTheVeiledTree) {
  tree = workedExampleTree();
  show(tree.graph.get(), false);
  f->view().graphComposite()->getRenderingParametersPointer()->setViewNodeLabel(false);
  f->brevant().viewChanged(&f->view());  // rebuilt with the view's parameters
  Graph* g = tree.graph.get();
  const Color nodeColor =
      g->getProperty<ColorProperty>(names::VIEW_COLOR)->getNodeValue(tree.nodes[1]);
  grab();
  for (int i : {0, 1, 4}) {  // the root and its children
    QPoint p = f->screenPoint(tree.nodes[i]);
    EXPECT_TRUE(near(nodeColor, p.x(), 599 - p.y())) << "node " << i;
  }
  for (int i : {2, 5}) {  // deeper nodes are under the veil
    QPoint p = f->screenPoint(tree.nodes[i]);
    EXPECT_TRUE(near(over(Color(255, 255, 255), 100, nodeColor), p.x(), 599 - p.y()))
        << "node " << i;
  }
}

// The neighbourhood starts in the colours the view gives each node, not in
// a default: a tree whose nodes each have a colour of their own shows the
// root and its children in theirs, undimmed, and the rest veiled.
TEST_F(BrevantOverlay, TheNeighbourhoodStartsInTheViewsOwnColours) {
  tree = workedExampleTree();
  Graph* g = tree.graph.get();
  auto* colors = g->getProperty<ColorProperty>(names::VIEW_COLOR);
  colors->setAllNodeValue(Color(90, 90, 90, 255));
  const Color own[] = {Color(220, 40, 40, 255),  Color(40, 200, 40, 255), Color(200, 200, 40, 255),
                       Color(40, 200, 200, 255), Color(40, 40, 220, 255), Color(200, 40, 200, 255)};
  for (int i = 0; i < 6; ++i) colors->setNodeValue(tree.nodes[i], own[i]);
  show(g, false);
  f->view().graphComposite()->getRenderingParametersPointer()->setViewNodeLabel(false);
  f->brevant().viewChanged(&f->view());
  grab();
  for (int i : {0, 1, 4}) {  // the root and its children
    const QPoint p = f->screenPoint(tree.nodes[i]);
    EXPECT_TRUE(near(own[i], p.x(), 599 - p.y())) << "node " << i;
  }
  for (int i : {2, 5}) {  // below the children: under the veil
    const QPoint p = f->screenPoint(tree.nodes[i]);
    EXPECT_TRUE(near(over(Color(255, 255, 255), 100, own[i]), p.x(), 599 - p.y())) << "node " << i;
  }
}

TEST_F(BrevantOverlay, DrawSetsTheInteractorGraphAttribute) {
  tree = workedExampleTree();
  show(tree.graph.get());
  Graph* stored = nullptr;
  grab();
  ASSERT_TRUE(A::neighborhoodGraph(f->brevant())->getAttribute("interactor graph", stored));
  EXPECT_EQ(stored, tree.graph.get());
}

}  // namespace
}  // namespace vornis
