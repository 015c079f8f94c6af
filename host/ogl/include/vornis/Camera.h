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
class Camera {
 public:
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
  /// Moves the centre and the eye by the same offset: the view direction is kept.
  void setCenter(const Coord& center);
  const Coord& getEye() const { return eye; }
  /// Sets the eye alone, which changes the view direction (eye towards centre).
  void setEye(const Coord& eye) { this->eye = eye; }
  const Coord& getUp() const { return up; }
  void setUp(const Coord& up) { this->up = up; }
  double getZoomFactor() const { return zoomFactor; }
  /// Values that are not strictly positive (or not finite) are ignored.
  void setZoomFactor(double zoomFactor);
  double getSceneRadius() const { return sceneRadius; }
  /// Values that are not strictly positive (or not finite) are ignored.
  void setSceneRadius(double sceneRadius);

  /// World units per pixel (1 for a 2D camera).
  double getPixelSize() const;
  /// Centres the camera on the box and sets the radius so that the whole box
  /// fits the viewport exactly (zoom factor 1, eye in front along +z, up +y).
  /// An invalid box is ignored; a flat box keeps a radius of at least 1e-6.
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
};

}  // namespace vornis
