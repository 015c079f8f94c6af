#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Coord.h>
#include <vornis/Viewport.h>
#include <array>

namespace vornis {

class GlScene;

/// A camera: a value type, copied freely (the overlay drawing works on copies).
///
/// A 2D camera (d3 false) maps widget pixels: world x is the pixel column
/// from the viewport's left edge, world y the pixel row up from its bottom
/// edge, z is 0. Centre, eye, up, zoom and radius do not affect it.
///
/// A 3D camera is orthographic: it looks from the eye towards the centre,
/// with up pointing to the top of the viewport. Its scale is uniform:
///   getPixelSize() = 2 * sceneRadius / (zoomFactor * min(viewport width, height))
/// world units per pixel, that is the shorter side of the viewport spans
/// 2 * sceneRadius / zoomFactor world units and the centre is at the middle
/// of the viewport. A larger zoom factor shows things bigger. The distance
/// from eye to centre does not change the picture.
///
/// The viewport is the scene's when the camera has a scene, otherwise the
/// camera's own (setViewport).
///
/// The camera stays finite and precise whatever it is asked: setters ignore
/// NaN and infinite values, the zoom factor stays within
/// [MIN_ZOOM_FACTOR, MAX_ZOOM_FACTOR] (the shorter viewport side spans
/// between 1e-6 and 1e7 scene radii), the scene radius within
/// [MIN_SCENE_RADIUS, MAX_SCENE_RADIUS], and the centre within
/// MAX_CENTRE_OFFSET scene radii of the home point (the centre of the last
/// fitBox, the origin before any), per axis. So a storm of wheel notches
/// or pans cannot push the view out of float range, and a fit always
/// brings the scene back.
class Camera {
 public:
  /// Closest view: the shorter side spans 1e-6 scene radii. World
  /// coordinates are floats (24-bit mantissa, relative step 6e-8 to 1.2e-7):
  /// the visible width is then still 8 to 16 float steps of a coordinate as
  /// large as the scene radius, so the view keeps distinct positions, and a
  /// node a millionth of the width of a million-node tree can still be
  /// shown at a third of the view (which takes about 6e-6 radii).
  static constexpr double MIN_VISIBLE_SHARE = 1e-6;
  /// Farthest view: the shorter side spans 1e7 scene radii; the scene is
  /// then far below a pixel on any screen, so zooming out further shows
  /// nothing new, and 1e7 times the largest radius stays within float range.
  static constexpr double MAX_VISIBLE_SHARE = 1e7;
  static constexpr double MAX_ZOOM_FACTOR = 2.0 / MIN_VISIBLE_SHARE;
  static constexpr double MIN_ZOOM_FACTOR = 2.0 / MAX_VISIBLE_SHARE;
  static constexpr double MIN_SCENE_RADIUS = 1e-30;
  static constexpr double MAX_SCENE_RADIUS = 1e30;
  /// How far (in scene radii, per axis) the centre may go from the home
  /// point: as far as the farthest view reaches.
  static constexpr double MAX_CENTRE_OFFSET = MAX_VISIBLE_SHARE;

  explicit Camera(GlScene* scene = nullptr, bool d3 = true);

  GlScene* getScene() const { return scene; }
  void setScene(GlScene* scene) { this->scene = scene; }
  bool is3D() const { return d3; }
  void set3D(bool d3) { this->d3 = d3; }

  /// The scene's viewport, or the camera's own when it has no scene.
  Viewport getViewport() const;
  /// Sets the camera's own viewport, used while it has no scene.
  void setViewport(const Viewport& viewport) { ownViewport = viewport; }

  const Coord& getCenter() const { return center; }
  /// Moves the centre and the eye by the same offset: the view direction is
  /// kept. A centre with a non-finite coordinate is ignored; one farther than
  /// MAX_CENTRE_OFFSET scene radii from the home point is brought back to
  /// that distance, per axis.
  void setCenter(const Coord& center);
  const Coord& getEye() const { return eye; }
  /// Sets the eye alone, which changes the view direction (eye towards
  /// centre). An eye that is not finite, or that is the centre, is ignored.
  void setEye(const Coord& eye);
  const Coord& getUp() const { return up; }
  /// An up vector that is not finite or is zero is ignored.
  void setUp(const Coord& up);
  double getZoomFactor() const { return zoomFactor; }
  /// Values that are not strictly positive (or not finite) are ignored;
  /// others are clamped to [MIN_ZOOM_FACTOR, MAX_ZOOM_FACTOR].
  void setZoomFactor(double zoomFactor);
  double getSceneRadius() const { return sceneRadius; }
  /// Values that are not strictly positive (or not finite) are ignored;
  /// others are clamped to [MIN_SCENE_RADIUS, MAX_SCENE_RADIUS]. The centre
  /// is brought back within the new reach of the home point.
  void setSceneRadius(double sceneRadius);
  /// The point the centre's bound is measured from: the centre of the last
  /// fitBox (the origin before any).
  const Coord& getHome() const { return home; }

  /// World units per pixel (1 for a 2D camera).
  double getPixelSize() const;
  /// Centres the camera on the box and sets the radius so that the whole box
  /// fits the viewport exactly (zoom factor 1, eye in front along +z, up +y).
  /// An invalid or non-finite box is ignored; a flat box keeps a radius of
  /// at least 1e-6. The box's centre becomes the home point.
  void fitBox(const BoundingBox& box);
  /// The world box the viewport shows, for a camera looking along -z with up +y.
  BoundingBox getVisibleBox() const;

  /// Sets glViewport and loads the projection and modelview matrices.
  void initGl() const;

  /// Window coordinates of a world point as OpenGL computes them: x from the
  /// left, y up from the bottom (viewport offset included), z the depth in [0, 1].
  Coord worldTo2DViewport(const Coord& world) const;
  /// The world point under window coordinates (x, y): the point of the plane
  /// through the centre facing the eye (z of the argument is ignored). For a
  /// 2D camera, the pixel itself relative to the viewport, z 0.
  Coord viewportTo3DWorld(const Coord& window) const;

  /// The matrices initGl loads, column-major as OpenGL takes them.
  std::array<float, 16> getProjectionMatrix() const;
  std::array<float, 16> getModelviewMatrix() const;

 private:
  GlScene* scene;
  bool d3;
  Viewport ownViewport;
  Coord center{0.f, 0.f, 0.f};
  Coord eye{0.f, 0.f, 10.f};
  Coord up{0.f, 1.f, 0.f};
  double zoomFactor = 1.0;
  double sceneRadius = 10.0;
  Coord home{0.f, 0.f, 0.f};
};

}  // namespace vornis
