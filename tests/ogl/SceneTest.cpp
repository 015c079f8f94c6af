/*
 * Checks the camera's conversions between world units and viewport pixels, then how a scene keeps
 * its layers and a layer its entities. The camera cases build a camera without a scene, change its
 * settings and compare the projected points with values worked out by hand. The scene and layer
 * cases follow the links between the objects: a layer's camera reads the scene it was added to,
 * and centring the scene relies on the boxes its entities report. Nothing is drawn and no GL
 * context is created.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vornis/Camera.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/Names.h>

using namespace vornis;

namespace {

// Compares x and y only, so a difference in z goes unnoticed.
void expectNear(const Coord& a, const Coord& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// With no scene attached, the viewport set here is the one the camera uses.
Camera camera3D(int width, int height) {
  Camera camera(nullptr, true);
  camera.setViewport(Viewport(0, 0, width, height));
  return camera;
}

}  // namespace

TEST(Camera, ViewportComesFromTheSceneWhenItHasOne) {
  GlScene scene;
  scene.setViewport(10, 20, 300, 200);
  Camera camera(&scene, false);
  // Stored although the scene's viewport hides it: it comes back once the scene is detached.
  camera.setViewport(Viewport(0, 0, 5, 5));
  EXPECT_EQ(camera.getViewport(), Viewport(10, 20, 300, 200));
  camera.setScene(nullptr);
  EXPECT_EQ(camera.getViewport(), Viewport(0, 0, 5, 5));
}

TEST(Camera, TwoDimensionalCameraMapsWidgetPixels) {
  Camera camera = camera3D(800, 600);
  camera.set3D(false);
  expectNear(camera.worldTo2DViewport(Coord(40, 70)), Coord(40, 70));
  expectNear(camera.worldTo2DViewport(Coord(799, 0)), Coord(799, 0));
  expectNear(camera.viewportTo3DWorld(Coord(123, 456)), Coord(123, 456));
  EXPECT_EQ(camera.getPixelSize(), 1.0);
}

TEST(Camera, ShorterSideSpansTwiceTheRadiusOverTheZoom) {
  Camera camera = camera3D(800, 600);
  camera.setSceneRadius(30.0);
  camera.setZoomFactor(2.0);
  // 600 pixels show 2 * 30 / 2 = 30 world units.
  EXPECT_NEAR(camera.getPixelSize(), 30.0 / 600.0, 1e-9);
  expectNear(camera.worldTo2DViewport(camera.getCenter()), Coord(400, 300));
  // At 0.05 units a pixel, 15 units are 300 pixels, which puts the point on the top edge.
  expectNear(camera.worldTo2DViewport(Coord(15, 15)), Coord(400 + 300, 600));
  BoundingBox visible = camera.getVisibleBox();
  // The longer side uses the same scale: 800 pixels * 0.05 = 40 units.
  EXPECT_NEAR(visible.width(), 40.f, 1e-4);
  EXPECT_NEAR(visible.height(), 30.f, 1e-4);
}

TEST(Camera, WorldAndViewportConversionsAreInverse) {
  Camera camera = camera3D(640, 480);
  camera.setCenter(Coord(5, -3, 0));
  camera.setSceneRadius(12.0);
  camera.setZoomFactor(0.7);
  // At this zoom the view is about 45.7 units wide around x = 5, so x = -20 and x = 33 lie outside
  // it: the conversions must not clamp.
  for (Coord p : {Coord(0, 0), Coord(5, -3), Coord(-20, 14), Coord(33, 2)})
    expectNear(camera.viewportTo3DWorld(camera.worldTo2DViewport(p)), p);
}

TEST(Camera, SetCenterMovesTheEyeAlong) {
  Camera camera = camera3D(100, 100);
  Coord offset = camera.getEye() - camera.getCenter();
  camera.setCenter(Coord(7, 8, 0));
  expectNear(camera.getEye() - camera.getCenter(), offset);
}

TEST(Camera, FitBoxShowsTheWholeBoxTouchingTheLimitingSides) {
  struct Case {
    int width, height;
    BoundingBox box;
  };
  const Case cases[] = {{800, 600, BoundingBox(Coord(-10, -5), Coord(30, 5))},  // wide box
                        {800, 600, BoundingBox(Coord(0, 0), Coord(1, 100))},    // tall box
                        {300, 900, BoundingBox(Coord(-2, -2), Coord(2, 2))}};   // tall viewport
  for (const Case& c : cases) {
    Camera camera = camera3D(c.width, c.height);
    camera.fitBox(c.box);
    Coord low = camera.worldTo2DViewport(c.box.min), high = camera.worldTo2DViewport(c.box.max);
    EXPECT_GE(low.x, -0.01f);
    EXPECT_GE(low.y, -0.01f);
    EXPECT_LE(high.x, c.width + 0.01f);
    EXPECT_LE(high.y, c.height + 0.01f);
    // The bounds above would also pass for a box shown far too small. Touching both opposite sides
    // on one axis proves the fit is tight: the first box, 40 by 10, fills the 800 pixels across
    // but only 200 of the 600 in height.
    bool touchesSides = std::abs(low.x) < 0.01f && std::abs(high.x - c.width) < 0.01f;
    bool touchesEnds = std::abs(low.y) < 0.01f && std::abs(high.y - c.height) < 0.01f;
    EXPECT_TRUE(touchesSides || touchesEnds);
  }
}

TEST(Camera, RejectsUnusableZoomAndRadius) {
  Camera camera = camera3D(100, 100);
  camera.setZoomFactor(0.0);
  camera.setZoomFactor(-1.0);
  // NaN makes every ordered comparison false, so a plain "radius <= 0" test would let it through.
  camera.setSceneRadius(std::nan(""));
  EXPECT_EQ(camera.getZoomFactor(), 1.0);
  EXPECT_EQ(camera.getSceneRadius(), 10.0);
  camera.fitBox(BoundingBox());  // invalid: ignored
  EXPECT_EQ(camera.getSceneRadius(), 10.0);
  camera.fitBox(BoundingBox(Coord(3, 3), Coord(3, 3)));  // a point: still a usable camera
  EXPECT_GT(camera.getPixelSize(), 0.0);
  // The point lands in the middle of the viewport, so the centre moved even though the box has no
  // size.
  expectNear(camera.worldTo2DViewport(Coord(3, 3)), Coord(50, 50));
}

TEST(Camera, EmptyViewportDoesNotDivideByZero) {
  Camera camera = camera3D(0, 0);
  EXPECT_TRUE(std::isfinite(camera.getPixelSize()));
  Coord p = camera.worldTo2DViewport(Coord(1, 1));
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Scene, MainLayerExistsAndLayersAreReplacedByName) {
  GlScene scene;
  GlLayer* main = scene.getLayer(names::MAIN_LAYER);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->getCamera().getScene(), &scene);
  EXPECT_TRUE(main->getCamera().is3D());
  EXPECT_EQ(scene.getLayer("Other"), nullptr);
  auto* overlay = new GlLayer("Overlay", nullptr, false);
  scene.addLayer(overlay);
  EXPECT_EQ(scene.getLayer("Overlay"), overlay);
  EXPECT_EQ(overlay->getCamera().getScene(), &scene);
  auto* newMain = new GlLayer(names::MAIN_LAYER);
  // The scene owns the layers it is given, so the pointer main dangles from here on.
  scene.addLayer(newMain);  // the old "Main" is destroyed (ASan would see a leak otherwise)
  EXPECT_EQ(scene.getLayer("Main"), newMain);
  EXPECT_EQ(scene.getLayers().size(), 2u);
  // The replacement takes the old layer's place in the order, ahead of the overlay.
  EXPECT_EQ(scene.getLayers().front(), newMain);
}

namespace {

// Stands in for a real entity: it reports a fixed box and draws nothing.
class BoxEntity : public GlSimpleEntity {
 public:
  explicit BoxEntity(BoundingBox box) : box(box) {}
  void draw(float, Camera*) override {}
  BoundingBox getBoundingBox() const override { return box; }

 private:
  BoundingBox box;
};

}  // namespace

TEST(Layer, DeletingAnEntityDetachesItAndItCanComeBack) {
  GlLayer layer("Main");
  // These live on the stack, so the layer can only borrow them; deleteGlEntity must forget the
  // pointer, not free it.
  BoxEntity a(BoundingBox(Coord(0, 0), Coord(1, 1))), b(BoundingBox(Coord(5, 5), Coord(6, 6)));
  layer.addGlEntity(&a, names::GRAPH_ENTITY);
  layer.addGlEntity(&b, "other");
  layer.addGlEntity(nullptr, "ignored");
  // Added through the constant but found by the literal, which also pins the constant's value.
  EXPECT_EQ(layer.findGlEntity("graph"), &a);
  EXPECT_EQ(layer.findGlEntity("ignored"), nullptr);
  layer.deleteGlEntity(names::GRAPH_ENTITY);
  layer.deleteGlEntity(names::GRAPH_ENTITY);  // nothing left under that name: no effect
  EXPECT_EQ(layer.findGlEntity("graph"), nullptr);
  EXPECT_EQ(layer.findGlEntity("other"), &b);
  layer.addGlEntity(&a, names::GRAPH_ENTITY);
  EXPECT_EQ(layer.findGlEntity("graph"), &a);
  // Registering another entity under a taken name replaces it.
  layer.addGlEntity(&b, names::GRAPH_ENTITY);
  EXPECT_EQ(layer.findGlEntity("graph"), &b);
  // b is now registered under "graph" and "other": entries are counted by name, not by distinct
  // entity, and the null one left none.
  EXPECT_EQ(layer.getGlEntities().size(), 2u);
}

TEST(Layer, BoundingBoxJoinsTheVisibleEntities) {
  GlScene scene;
  scene.setViewport(0, 0, 200, 100);
  BoxEntity a(BoundingBox(Coord(0, 0), Coord(1, 1))), b(BoundingBox(Coord(9, 4), Coord(10, 5)));
  GlLayer* main = scene.getLayer(names::MAIN_LAYER);
  main->addGlEntity(&a, "a");
  main->addGlEntity(&b, "b");
  BoundingBox box = main->getBoundingBox();
  EXPECT_EQ(box.min, Coord(0, 0));
  EXPECT_EQ(box.max, Coord(10, 5));
  scene.centerScene();
  // The 5% margin keeps the whole box inside the viewport.
  Coord low = main->getCamera().worldTo2DViewport(box.min);
  Coord high = main->getCamera().worldTo2DViewport(box.max);
  // The 10 by 5 box has the viewport's own 2:1 shape, so without a margin it would reach exactly 0
  // and 200 and these strict comparisons would fail.
  EXPECT_GT(low.x, 0.f);
  EXPECT_LT(high.x, 200.f);
  EXPECT_NEAR((low.y + high.y) / 2.f, 50.f, 0.01f);
  // A hidden entity stays in the layer but no longer counts in its box, which shrinks back to a's.
  b.setVisible(false);
  EXPECT_EQ(main->getBoundingBox().max, Coord(1, 1));
}
