// The one world-to-window mapping: the camera's own, and its axis-aligned
// form where the camera looks along -z with up +y.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/internal/WindowMapping.h>
#include <random>

using namespace vornis;

namespace {

// Draws 200 cameras from a fixed seed, so a failing index names the same camera on a rerun. Every
// fourth one (i % 4 == 3) is tilted.
TEST(WindowMapping, IsTheCamerasMappingAndItsAxesAgree) {
  std::mt19937 random(31);
  std::uniform_real_distribution<float> coordinate(-1e4f, 1e4f), zoom(0.01f, 100.f);
  for (int i = 0; i < 200; ++i) {
    Camera camera(nullptr, true);
    camera.setViewport(Viewport(i % 7, i % 5, 300 + i, 200 + 2 * i));
    // Adding 1 keeps the radius above zero even for a draw of 0.
    camera.setSceneRadius(std::fabs(coordinate(random)) + 1.0);
    camera.setZoomFactor(zoom(random));
    camera.setCenter(Coord(coordinate(random), coordinate(random), 0.f));
    const bool turned = i % 4 == 3;
    // A tilted up vector makes window x depend on world y as well, which one scale and offset per
    // axis can't express.
    if (turned) camera.setUp(Coord(0.2f, 1.f, 0.f));
    const WindowMapping mapping(camera);
    const AxisMapping& m = mapping.axes();
    ASSERT_EQ(m.aligned, !turned) << i;
    for (int j = 0; j < 20; ++j) {
      const Coord world(coordinate(random), coordinate(random), 0.f);
      float x, y;
      mapping.toWindow(world, x, y);
      const Coord expected = camera.worldTo2DViewport(world);
      // Exact equality is intended: toWindow has to give the camera's own floats, not a close
      // recomputation.
      EXPECT_EQ(x, expected.x);
      EXPECT_EQ(y, expected.y);
      if (turned) continue;
      // The tolerance grows with the window position: at x = 3000, y = -1000 it is 4 pixels, and
      // it never falls below 0.001.
      const double tolerance = 1e-3 * std::max(1.0, std::fabs(double(x)) + std::fabs(double(y)));
      EXPECT_NEAR(world.x * m.sx + m.tx, x, tolerance);
      EXPECT_NEAR(world.y * m.sy + m.ty, y, tolerance);
    }
    if (turned) continue;
    // The world box in view maps onto the viewport.
    const Viewport vp = camera.getViewport();
    EXPECT_NEAR(m.x0 * m.sx + m.tx, vp.x, 1e-6 * vp.width);
    EXPECT_NEAR(m.x1 * m.sx + m.tx, vp.x + vp.width, 1e-6 * vp.width);
    EXPECT_NEAR(m.y0 * m.sy + m.ty, vp.y, 1e-6 * vp.height);
    EXPECT_NEAR(m.y1 * m.sy + m.ty, vp.y + vp.height, 1e-6 * vp.height);
  }
}

TEST(WindowMapping, AnEmptyViewportIsOnePixel) {
  Camera camera(nullptr, true);
  camera.setViewport(Viewport(0, 0, 0, 0));
  const WindowMapping mapping(camera);
  EXPECT_EQ(mapping.getViewport().width, 1);
  EXPECT_EQ(mapping.getViewport().height, 1);
}

TEST(WindowMapping, ACameraLookingSidewaysIsNotAligned) {
  Camera camera(nullptr, true);
  camera.setViewport(Viewport(0, 0, 400, 300));
  // World x is now depth, so window x can't be a scaled world x.
  camera.setEye(Coord(10.f, 0.f, 0.f));  // looks along -x
  EXPECT_FALSE(WindowMapping(camera).axes().aligned);
}

}  // namespace
