// The 2D entities drawn with a 2D camera over an 800 x 600 viewport and read
// back at exact pixel positions (x from the left, y up from the bottom).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlComplexPolygon.h>
#include <vornis/GlLabel.h>
#include <vornis/GlScene.h>
#include <vornis/internal/GlTextureCache.h>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
const Color white(255, 255, 255), black(0, 0, 0);

struct Shapes2D : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  GlScene scene;
  Camera camera{&scene, false};

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    clear(white);
    camera.initGl();
  }

  void clear(const Color& color) {
    scene.setBackgroundColor(color);
    scene.draw();  // no entity: just the clear
    camera.initGl();
  }

  // The darkest pixel of a column between two rows, as its row.
  int darkestRow(int x, int fromY, int toY) const {
    auto lightness = [&](int y) {
      Color c = gl.pixel(x, y);
      return c.r + c.g + c.b;
    };
    int best = fromY;
    for (int y = fromY; y <= toY; ++y)
      if (lightness(y) < lightness(best)) best = y;
    return best;
  }
};

}  // namespace

TEST_F(Shapes2D, ConcavePolygonWithNotchIsFilledAndOutlined) {
  // The first box of a depth bar: notched on the left, pointed on the right.
  std::vector<Coord> points = {{40, 70}, {60, 55}, {40, 40}, {180, 40}, {200, 55}, {180, 70}};
  const Color green(0, 255, 0);
  GlComplexPolygon polygon(points, green, 0, "");
  polygon.setOutlineMode(true);
  polygon.setOutlineColor(black);
  polygon.draw(0.f, &camera);
  gl.read();

  EXPECT_TRUE(near(gl.pixel(100, 55), green));
  EXPECT_TRUE(near(gl.pixel(185, 55), green));  // in the point, right of x = 180
  EXPECT_TRUE(near(gl.pixel(62, 45), green));
  // The notch stays empty: left of the line from (40, 40) to (60, 55) at mid-height.
  EXPECT_TRUE(near(gl.pixel(45, 55), white)) << gl.pixel(45, 55);
  EXPECT_TRUE(near(gl.pixel(52, 55), white));
  // Outside the box altogether.
  EXPECT_TRUE(near(gl.pixel(100, 80), white));
  EXPECT_TRUE(near(gl.pixel(205, 55), white));
  // The outline is black along the bottom and top edges.
  for (int x : {80, 120, 170}) {
    int bottom = darkestRow(x, 37, 43), top = darkestRow(x, 67, 73);
    EXPECT_TRUE(near(gl.pixel(x, bottom), black)) << x;
    EXPECT_TRUE(near(gl.pixel(x, top), black)) << x;
    EXPECT_LE(std::abs(bottom - 40), 1);
    EXPECT_LE(std::abs(top - 70), 1);
  }
  // Four triangles at least cover a six-point concave outline.
  EXPECT_GE(polygon.getTriangles().size(), 12u);
  EXPECT_EQ(polygon.getTriangles().size() % 3, 0u);
}

TEST_F(Shapes2D, PolygonWithoutOutlineAndWithCullingOn) {
  // The overlay enables face culling; a clockwise polygon must still fill.
  glEnable(GL_CULL_FACE);
  std::vector<Coord> clockwise = {{300, 300}, {300, 400}, {400, 400}, {400, 300}};
  GlComplexPolygon polygon(clockwise, Color(255, 85, 0), 0, "");
  polygon.setOutlineMode(false);
  polygon.draw(0.f, &camera);
  glDisable(GL_CULL_FACE);
  gl.read();
  EXPECT_TRUE(near(gl.pixel(350, 350), Color(255, 85, 0)));
  EXPECT_TRUE(near(gl.pixel(300, 350), Color(255, 85, 0)));  // no outline on the edge
}

TEST_F(Shapes2D, DegeneratePolygonsDrawNothingAndDoNotCrash) {
  GlComplexPolygon empty({}, black);
  GlComplexPolygon two({{10, 10}, {20, 20}}, black);
  GlComplexPolygon nan({{10, 10}, {std::nanf(""), 5}, {20, 20}, {10, 20}}, black);
  empty.draw(0.f, &camera);
  two.draw(0.f, &camera);
  nan.draw(0.f, &camera);
  EXPECT_TRUE(empty.getTriangles().empty());
  EXPECT_EQ(nan.getPoints().size(), 3u);
}

TEST_F(Shapes2D, VeilOverTheWholeWidgetBlendsWithAlpha100) {
  clear(Color(0, 0, 255));
  Gl2DRect veil(float(HEIGHT), 0.f, 0.f, float(WIDTH), "", false);
  veil.setFillColor(Color(255, 255, 255, 100));
  veil.draw(0.f, &camera);
  gl.read();
  // 100/255 of white over blue.
  const Color expected(100, 100, 255);
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}, {0, 599}, {799, 0}})
    EXPECT_TRUE(near(gl.pixel(x, y), expected, 2)) << x << "," << y << " " << gl.pixel(x, y);
}

TEST_F(Shapes2D, RectangleInPixelsAndInFractions) {
  Gl2DRect pixels(200.f, 100.f, 50.f, 150.f, "", false);
  pixels.setFillColor(Color(255, 0, 0));
  pixels.draw(0.f, &camera);
  Gl2DRect fractions(1.f, 0.5f, 0.5f, 1.f, "", true);  // the top right quarter
  fractions.setFillColor(Color(0, 0, 255));
  fractions.draw(0.f, &camera);
  gl.read();
  EXPECT_TRUE(near(gl.pixel(50, 100), Color(255, 0, 0)));
  EXPECT_TRUE(near(gl.pixel(149, 199), Color(255, 0, 0)));
  EXPECT_TRUE(near(gl.pixel(150, 150), white));
  EXPECT_TRUE(near(gl.pixel(49, 150), white));
  EXPECT_TRUE(near(gl.pixel(400, 300), Color(0, 0, 255)));
  EXPECT_TRUE(near(gl.pixel(799, 599), Color(0, 0, 255)));
  EXPECT_TRUE(near(gl.pixel(399, 300), white));
  EXPECT_TRUE(near(gl.pixel(400, 299), white));
}

TEST_F(Shapes2D, LabelTextStaysInsideItsBox) {
  struct Case {
    Coord centre;
    Size size;
    bool leftAlign;
    std::string text;
  };
  const Case cases[] = {{{400, 300}, {200, 50}, false, "Hello"},     // limited by height
                        {{400, 300}, {60, 100}, false, "Mammalia"},  // limited by width
                        {{200, 100}, {300, 30}, true, "Depth : "}};
  for (const Case& c : cases) {
    clear(white);
    GlLabel label(c.centre, c.size, black, c.leftAlign);
    label.setText(c.text);
    label.draw(0.f, &camera);
    gl.read();
    int left = int(c.centre.x - c.size.getW() / 2), right = int(c.centre.x + c.size.getW() / 2);
    int bottom = int(c.centre.y - c.size.getH() / 2), top = int(c.centre.y + c.size.getH() / 2);
    int inside = 0, outside = 0, minX = WIDTH, maxX = -1;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        if (near(gl.pixel(x, y), white, 10)) continue;
        bool in = x >= left && x <= right && y >= bottom && y <= top;
        (in ? inside : outside)++;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    EXPECT_GT(inside, 30) << c.text;
    EXPECT_EQ(outside, 0) << c.text;
    float inkCentre = (minX + maxX) / 2.f;
    if (c.leftAlign)
      EXPECT_LT(minX - left, 10) << c.text;
    else
      EXPECT_NEAR(inkCentre, c.centre.x, 6.f) << c.text;
  }
}

TEST_F(Shapes2D, TextTexturesAreCachedByContent) {
  GlTextureCache* cache = GlTextureCache::forCurrentContext();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(GlTextureCache::forCurrentContext(), cache);
  std::size_t before = cache->size();
  GlLabel a(Coord(100, 100), Size(100, 20), black), b(Coord(300, 100), Size(100, 20), black);
  a.setText("same text");
  b.setText("same text");
  a.draw(0.f, &camera);
  b.draw(0.f, &camera);
  a.draw(0.f, &camera);
  EXPECT_EQ(cache->size(), before + 1);
  b.setText("other text");
  b.draw(0.f, &camera);
  EXPECT_EQ(cache->size(), before + 2);
  GlLabel empty(Coord(1, 1), Size(0, 0), black);
  empty.setText("no area");
  empty.draw(0.f, &camera);
  EXPECT_EQ(cache->size(), before + 2);
}

TEST(TextureCache, NoContextNoCache) {
  // Nothing is current in this thread before any context was made current.
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (current) current->doneCurrent();
  EXPECT_EQ(GlTextureCache::forCurrentContext(), nullptr);
  GlLabel label(Coord(10, 10), Size(50, 20), black);
  label.setText("safe");
  label.draw(0.f, nullptr);  // no context: nothing happens
}
