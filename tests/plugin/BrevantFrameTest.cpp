// What the window SHOWS right after one real mouse move: the frame on the
// X server, grabbed from the mapped window (not a frame rendered again for
// the test, which would hide a stale one).
#include <gtest/gtest.h>

#include <vornis/Coord.h>
#include <vornis/GlMainWidget.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "BrevantTestSupport.h"

namespace vornis {
namespace {

// 0 root; 1, 2, 3 its children; 4 a child of 1.
const std::vector<int> TREE{-1, 0, 0, 0, 1};

struct Hue {
  const char* name;
  int r, g, b;
};
const Hue GREEN{"green", 0, 255, 0};
const Hue RED{"red", 255, 0, 0};

class BrevantFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    tree = makeTree(TREE);
    f = std::make_unique<NavigatorFixture>(tree.graph.get());
    QGuiApplication::processEvents();
  }

  node n(int i) const { return tree.nodes[i]; }
  void hover(int i) { f->mouse(QEvent::MouseMove, f->screenPoint(n(i))); }
  void hoverEmpty() { f->mouse(QEvent::MouseMove, QPoint(3, 3)); }

  // The window's pixels as the X server holds them now.
  QImage shown() {
    GlMainWidget& w = f->widget();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Pixels of that hue within the node's box widened by a few pixels.
  int huePixels(const QImage& image, int i, const Hue& hue) {
    const Coord centre =
        tree.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->getNodeValue(n(i));
    const Size size = tree.graph->getProperty<SizeProperty>(names::VIEW_SIZE)->getNodeValue(n(i));
    QPoint low, high;
    f->widget().worldToWidget(centre - Coord(size.getW() / 2, size.getH() / 2, 0), low);
    f->widget().worldToWidget(centre + Coord(size.getW() / 2, size.getH() / 2, 0), high);
    const QRect box = QRect(low, high).normalized().adjusted(-4, -4, 4, 4);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        if (!image.rect().contains(x, y)) continue;
        const QRgb p = image.pixel(x, y);
        if (std::abs(qRed(p) - hue.r) < 40 && std::abs(qGreen(p) - hue.g) < 40 &&
            std::abs(qBlue(p) - hue.b) < 40)
          ++count;
      }
    return count;
  }

  TestTree tree;
  std::unique_ptr<NavigatorFixture> f;
};

TEST_F(BrevantFrame, HoverShowsInTheFrameOfTheMove) {
  QImage before = shown();
  ASSERT_FALSE(before.isNull());
  ASSERT_EQ(huePixels(before, 1, GREEN), 0);
  ASSERT_EQ(huePixels(before, 0, RED), 0);

  struct Step {
    const char* what;
    int target;  // child hovered, or -1 for empty space
    std::vector<int> green, notGreen;
  };
  const Step steps[] = {
      {"enter a child", 1, {1}, {2, 3}},
      {"child to child", 3, {3}, {1, 2}},
      // Leaving for empty space keeps the last highlight on screen.
      {"leave", -1, {3}, {1, 2}},
      {"back to the first", 1, {1}, {2, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.target < 0)
      hoverEmpty();
    else
      hover(step.target);
    const QImage frame = shown();
    for (int i : step.green) EXPECT_GT(huePixels(frame, i, GREEN), 4) << "child " << i;
    for (int i : step.notGreen) EXPECT_EQ(huePixels(frame, i, GREEN), 0) << "child " << i;
    EXPECT_GT(huePixels(frame, 0, RED), 4) << "the centre's border";
  }
}

}  // namespace
}  // namespace vornis
