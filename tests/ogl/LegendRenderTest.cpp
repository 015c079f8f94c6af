// The legend drawn with a 2D camera over an 800 x 600 viewport and read back
// (x from the left, y up from the bottom): where its panel goes, its ramp's
// colours from low to high, its swatches, and the labels it keeps off.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlLegend.h>
#include <vornis/GlScene.h>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
const Color white(255, 255, 255), grey(128, 128, 128), red(220, 30, 30), blue(30, 30, 220);

struct LegendRender : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  GlScene scene;
  Camera camera{&scene, false};

  void SetUp() override {
    ASSERT_TRUE(gl.isValid());
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.setBackgroundColor(grey);
    scene.draw();  // no entity: just the clear
    camera.initGl();
  }
  // How many pixels of the box are near colour.
  int count(const BoundingBox& box, const Color& colour) const {
    int n = 0;
    for (int y = int(box.min.y); y < int(box.max.y); ++y)
      for (int x = int(box.min.x); x < int(box.max.x); ++x) n += near(gl.pixel(x, y), colour, 12);
    return n;
  }
};

GlLegend::Content ramp(const Color& from, const Color& to) {
  GlLegend::Content c;
  c.title = "size";
  c.ramp = {from, to};
  c.low = "2 B";
  c.high = "1.2 GiB";
  c.note = "log scale";
  return c;
}

}  // namespace

TEST_F(LegendRender, ARampSitsInTheTopRightCornerLowToHigh) {
  GlLegend legend(ramp(red, blue));
  scene.getLabelBoard().beginScene();
  scene.getLabelBoard().beginOverlay();
  legend.draw(0, &camera);
  gl.read();
  const BoundingBox panel = legend.getBoundingBox();
  ASSERT_TRUE(panel.isValid());
  EXPECT_EQ(panel.max.x, WIDTH - GlLegend::MARGIN);
  EXPECT_EQ(panel.max.y, HEIGHT - GlLegend::MARGIN);
  EXPECT_LT(panel.max.y - panel.min.y, HEIGHT / 4) << "a corner, not a band";
  EXPECT_GT(panel.min.x, WIDTH / 2);
  // The panel is white with dark text; outside it, the background.
  EXPECT_TRUE(near(gl.pixel(int(panel.min.x) + 3, int(panel.min.y) + 3), white, 12));
  EXPECT_TRUE(near(gl.pixel(int(panel.min.x) - 3, int(panel.min.y) + 3), grey, 4));
  EXPECT_TRUE(near(gl.pixel(WIDTH - 3, HEIGHT - 3), grey, 4));
  int dark = 0;
  for (int y = int(panel.min.y); y < int(panel.max.y); ++y)
    for (int x = int(panel.min.x); x < int(panel.max.x); ++x) {
      const Color c = gl.pixel(x, y);
      dark += c.r + c.g + c.b < 200;
    }
  EXPECT_GT(dark, 100) << "the title and the figures are drawn";
  // The ramp: its left half red, its right half blue, side by side in one row.
  int firstRed = -1, lastBlue = -1, row = -1;
  for (int y = int(panel.max.y); y > int(panel.min.y) && row < 0; --y)
    for (int x = int(panel.min.x); x < int(panel.max.x); ++x)
      if (near(gl.pixel(x, y), red, 12)) {
        row = y;
        break;
      }
  ASSERT_GE(row, 0) << "no ramp drawn";
  for (int x = int(panel.min.x); x < int(panel.max.x); ++x) {
    if (firstRed < 0 && near(gl.pixel(x, row), red, 12)) firstRed = x;
    if (near(gl.pixel(x, row), blue, 12)) lastBlue = x;
  }
  EXPECT_GT(lastBlue, firstRed + 100) << "low on the left, high on the right";
  // Graph labels of the frame keep off the panel.
  GlLabelBoard::Candidate under;
  under.text = "hidden";
  under.left = panel.min.x + 10;
  under.right = panel.min.x + 20;
  under.bottom = panel.min.y + 10;
  under.top = panel.min.y + 20;
  scene.getLabelBoard().submit(under);
  const auto& placed = scene.getLabelBoard().place(Viewport(0, 0, WIDTH, HEIGHT));
  for (const auto& p : placed)
    EXPECT_FALSE(p.left < panel.max.x && panel.min.x < p.right && p.bottom < panel.max.y &&
                 panel.min.y < p.top)
        << p.text << " under the legend";
}

TEST_F(LegendRender, EntriesGetASwatchEachAndAnEmptyTitleDrawsNothing) {
  GlLegend::Content c;
  c.title = "kind";
  c.entries = {{red, "file (12)"}, {blue, "folder (3)"}};
  GlLegend legend(c);
  legend.draw(0, &camera);
  gl.read();
  const BoundingBox panel = legend.getBoundingBox();
  ASSERT_TRUE(panel.isValid());
  EXPECT_GE(count(panel, red), 100) << "a 12 x 12 swatch";
  EXPECT_GE(count(panel, blue), 100);
  // The red swatch comes first, above the blue one.
  int redY = -1, blueY = -1;
  for (int y = int(panel.min.y); y < int(panel.max.y); ++y)
    for (int x = int(panel.min.x); x < int(panel.min.x) + 30; ++x) {
      if (near(gl.pixel(x, y), red, 12)) redY = y;
      if (near(gl.pixel(x, y), blue, 12)) blueY = y;
    }
  EXPECT_GT(redY, blueY);

  // More entries than the legend lists: the panel stops growing.
  GlLegend::Content many;
  many.title = "t";
  for (int i = 0; i < 40; ++i) many.entries.push_back({red, "v" + std::to_string(i)});
  const GlLegend tall(many);
  c.entries.resize(GlLegend::MAX_ENTRIES, {red, "v"});
  const GlLegend capped(c);
  EXPECT_EQ(tall.panelBox(WIDTH, HEIGHT).min.y, capped.panelBox(WIDTH, HEIGHT).min.y);

  scene.draw();
  camera.initGl();
  GlLegend empty;
  empty.draw(0, &camera);
  gl.read();
  EXPECT_FALSE(empty.getBoundingBox().isValid());
  EXPECT_TRUE(near(gl.pixel(WIDTH - 20, HEIGHT - 20), grey, 4));
  EXPECT_FALSE(GlLegend(ramp(red, blue)).panelBox(15, 15).isValid()) << "no room at all";
}
