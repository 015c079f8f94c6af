/*
 * Maps between world coordinates and window pixels with an orthographic camera, and loads that
 * mapping into OpenGL. The setters refuse non-finite input, so a bad value leaves the earlier
 * state in place. Scene radius, zoom factor and the viewport's shorter side give one pixel size,
 * from which the visible box, the projection and the way back from window to world are derived.
 * Without d3, one world unit is one pixel, counted from the viewport's lower-left corner.
 */
#include <vornis/Camera.h>

#include <GL/gl.h>

#include <vornis/GlScene.h>
#include <algorithm>
#include <cmath>

#include "Matrix.h"

namespace vornis {

namespace {

// An empty viewport counts as 1 by 1 pixel, because the callers divide by its sides.
Viewport usable(Viewport vp) {
  vp.width = std::max(vp.width, 1);
  vp.height = std::max(vp.height, 1);
  return vp;
}

bool finite(const Coord& c) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
}

// The nearest float to value within [low, high] (computed in double: the
// bounds of a far home point may not fit a float exactly).
float clampedFloat(double value, double low, double high) {
  return static_cast<float>(std::clamp(value, low, high));
}

}  // namespace

Camera::Camera(GlScene* scene, bool d3) : scene(scene), d3(d3) {}

Viewport Camera::getViewport() const {
  return scene ? scene->getViewport() : ownViewport;
}

// Clamps each axis to MAX_CENTRE_OFFSET scene radii around home, then shifts the eye by the same
// step, which keeps the view direction and distance.
void Camera::setCenter(const Coord& c) {
  if (!finite(c)) return;
  const double reach = MAX_CENTRE_OFFSET * sceneRadius;
  auto near = [reach](float v, float h) { return clampedFloat(v, h - reach, h + reach); };
  const Coord kept(near(c.x, home.x), near(c.y, home.y), near(c.z, home.z));
  const Coord moved = eye + (kept - center);
  // An eye pushed out of float range would break the view direction.
  if (!finite(moved)) return;
  eye = moved;
  center = kept;
}

void Camera::setEye(const Coord& e) {
  // An eye on the centre would leave no view direction; the last test catches two finite points
  // whose difference overflows.
  if (finite(e) && e != center && finite(Coord(e - center))) eye = e;
}

void Camera::setUp(const Coord& u) {
  if (finite(u) && u != Coord(0.f, 0.f, 0.f)) up = u;
}

void Camera::setZoomFactor(double z) {
  if (std::isfinite(z) && z > 0.0) zoomFactor = std::clamp(z, MIN_ZOOM_FACTOR, MAX_ZOOM_FACTOR);
}

void Camera::setSceneRadius(double r) {
  if (!std::isfinite(r) || r <= 0.0) return;
  sceneRadius = std::clamp(r, MIN_SCENE_RADIUS, MAX_SCENE_RADIUS);
  setCenter(center);  // a smaller radius shortens the centre's reach
}

double Camera::getPixelSize() const {
  if (!d3) return 1.0;
  Viewport vp = usable(getViewport());
  // Radius 10 at zoom 2 in a 400 by 200 viewport gives 20 / (2 * 200) = 0.05 world units per
  // pixel.
  return 2.0 * sceneRadius / (zoomFactor * std::min(vp.width, vp.height));
}

void Camera::fitBox(const BoundingBox& box) {
  if (!box.isValid() || !finite(box.min) || !finite(box.max)) return;
  Viewport vp = usable(getViewport());
  double shortSide = std::min(vp.width, vp.height);
  const double width = double(box.max.x) - box.min.x, height = double(box.max.y) - box.min.y;
  // The tighter axis decides: a 20 by 10 box in 400 by 100 pixels needs max(0.05, 0.1) units per
  // pixel, hence radius 5.
  double radius = std::max(width / vp.width, height / vp.height) * shortSide / 2.0;
  // A single-point box would otherwise give radius 0 and a projection without extent.
  radius = std::clamp(radius, 1e-6, MAX_SCENE_RADIUS);
  const Coord c((double(box.min.x) + box.max.x) / 2, (double(box.min.y) + box.max.y) / 2,
                (double(box.min.z) + box.max.z) / 2);
  // Assigned directly, since setCenter would clamp to the reach of the old home.
  center = c;
  home = c;
  eye = Coord(c.x, c.y, c.z + float(std::max(2.0 * radius, 1.0)));
  up = Coord(0.f, 1.f, 0.f);
  zoomFactor = 1.0;
  sceneRadius = radius;
}

BoundingBox Camera::getVisibleBox() const {
  Viewport vp = usable(getViewport());
  if (!d3) return BoundingBox(Coord(0.f, 0.f, 0.f), Coord(vp.width, vp.height, 0.f));
  float halfW = float(vp.width * getPixelSize() / 2.0);
  float halfH = float(vp.height * getPixelSize() / 2.0);
  return BoundingBox(Coord(center.x - halfW, center.y - halfH, center.z),
                     Coord(center.x + halfW, center.y + halfH, center.z));
}

std::array<float, 16> Camera::getProjectionMatrix() const {
  Viewport vp = usable(getViewport());
  if (!d3) return Matrix::ortho(0.0, vp.width, 0.0, vp.height, -1.0, 1.0).m;
  double halfW = vp.width * getPixelSize() / 2.0;
  double halfH = vp.height * getPixelSize() / 2.0;
  // Orthographic: the depth range only has to hold the scene, wherever the eye is.
  double distance = (center - eye).norm();
  // With distance 20, radius 10 and zoom 1, depth is 30001, so the near plane lies behind the eye
  // at -29981.
  double depth = 1000.0 * (distance + sceneRadius / zoomFactor) + 1.0;
  return Matrix::ortho(-halfW, halfW, -halfH, halfH, distance - depth, distance + depth).m;
}

std::array<float, 16> Camera::getModelviewMatrix() const {
  if (!d3) return Matrix::identity().m;
  return Matrix::lookAt(eye, center, up).m;
}

void Camera::initGl() const {
  Viewport vp = usable(getViewport());
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(getProjectionMatrix().data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(getModelviewMatrix().data());
}

Coord Camera::worldTo2DViewport(const Coord& world) const {
  Viewport vp = usable(getViewport());
  Matrix p, m;
  p.m = getProjectionMatrix();
  m.m = getModelviewMatrix();
  float w = 1.f;
  Coord clip = (p * m).transform(world, w);
  if (w == 0.f) w = 1.f;
  Coord ndc = clip / w;
  return Coord(vp.x + (ndc.x + 1.f) * vp.width / 2.f, vp.y + (ndc.y + 1.f) * vp.height / 2.f,
               (ndc.z + 1.f) / 2.f);
}

// Returns the point on the plane through the centre; window.z is ignored.
Coord Camera::viewportTo3DWorld(const Coord& window) const {
  Viewport vp = usable(getViewport());
  if (!d3) return Coord(window.x - vp.x, window.y - vp.y, 0.f);
  Vec3f s, u, f;
  viewFrame(eye, center, up, s, u, f);
  float pixel = float(getPixelSize());
  float dx = (window.x - vp.x - vp.width / 2.f) * pixel;
  float dy = (window.y - vp.y - vp.height / 2.f) * pixel;
  return Coord(center + s * dx + u * dy);
}

}  // namespace vornis
