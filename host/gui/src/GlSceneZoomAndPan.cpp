/*
 * Moves a layer's camera in steps from its current view to one that frames a box. The constructor
 * works out the path once, from the camera's state at that moment; zoomAndPanAnimationStep then
 * turns a step number into a share of that path and sets centre and zoom outright, so a step does
 * not depend on the one before. Nothing here redraws the scene. Without a usable path the camera
 * stays put, while an additional animation still receives its steps.
 */
#include <vornis/AdditionalGlSceneAnimation.h>
#include <vornis/Camera.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlSceneZoomAndPan.h>
#include <algorithm>
#include <cmath>

namespace vornis {

namespace {
// Below this share of the visible width the centres count as equal.
constexpr double SAME_CENTRE = 1e-9;
}  // namespace

// The step count is kept at 1 or more because step numbers are divided by it; a p that is not
// positive and finite becomes sqrt(1.6).
GlSceneZoomAndPan::GlSceneZoomAndPan(GlScene* scene, const BoundingBox& boundingBox,
                                     const std::string& layerName, int nbAnimationSteps,
                                     bool optimalPath, double p)
    : scene(scene),
      layerName(layerName),
      nbAnimationSteps(std::max(1, nbAnimationSteps)),
      optimalPath(optimalPath),
      p(p > 0 && std::isfinite(p) ? p : std::sqrt(1.6)) {
  setUpPath(boundingBox);
}

GlSceneZoomAndPan::~GlSceneZoomAndPan() = default;

void GlSceneZoomAndPan::setNbAnimationSteps(int steps) {
  nbAnimationSteps = std::max(1, steps);
  if (additionalAnimation) additionalAnimation->setNbAnimationSteps(nbAnimationSteps);
}

void GlSceneZoomAndPan::setAdditionalGlSceneAnimation(AdditionalGlSceneAnimation* animation) {
  additionalAnimation = animation;
  if (animation) animation->setNbAnimationSteps(nbAnimationSteps);
}

// The path is described by the centre (2D, in the plane the camera looks
// at along -z) and the visible width w: the world extent of the shorter
// viewport side, 2 * sceneRadius / zoomFactor for our orthographic camera.
void GlSceneZoomAndPan::setUpPath(const BoundingBox& box) {
  GlLayer* layer = scene ? scene->getLayer(layerName) : nullptr;
  if (!layer || !box.isValid()) return;
  const Camera& camera = layer->getCamera();
  const Viewport viewport = camera.getViewport();
  if (viewport.width <= 0 || viewport.height <= 0) return;
  // Widths are measured along this side: a 200 by 50 box in an 800 by 400 viewport needs max(200 *
  // 400 / 800, 50 * 400 / 400) = 100.
  const double shorter = std::min(viewport.width, viewport.height);

  zoomTimesWidth = 2.0 * camera.getSceneRadius();
  c0x = camera.getCenter().x;
  c0y = camera.getCenter().y;
  w0 = zoomTimesWidth / camera.getZoomFactor();
  const Coord centre = box.center();
  c1x = centre.x;
  c1y = centre.y;
  // The box fills the viewport in its tighter dimension.
  w1 = std::max(box.width() * shorter / viewport.width, box.height() * shorter / viewport.height);
  if (!(w1 > 0) || !std::isfinite(w1)) w1 = w0;  // a point: pan only
  w1 = std::max(w1, narrowestEndWidth());
  if (!(w0 > 0) || !std::isfinite(w0)) return;
  u1 = std::hypot(c1x - c0x, c1y - c0y);

  const double rho = p, rho2 = p * p;
  // b0 and b1 divide by u1, so centres that nearly coincide take the pure zoom branch.
  if (u1 > SAME_CENTRE * std::max(w0, w1)) {
    const double b0 = (w1 * w1 - w0 * w0 + rho2 * rho2 * u1 * u1) / (2 * w0 * rho2 * u1);
    const double b1 = (w1 * w1 - w0 * w0 - rho2 * rho2 * u1 * u1) / (2 * w1 * rho2 * u1);
    // r = ln(-b + sqrt(b^2 + 1)) = -asinh(b), without cancellation.
    r0 = -std::asinh(b0);
    // With w0 = w1 = 1, u1 = 10 and p * p = 1.6, b0 is 8 and b1 is -8: the view widens to
    // cosh(r0), about 8, halfway along and then narrows again.
    r1 = -std::asinh(b1);
    S = (r1 - r0) / rho;
  } else {
    u1 = 0;
    S = std::fabs(std::log(w1 / w0)) / rho;
  }
  usable = true;
}

// Keeps the final view wide enough that the thickest node takes at most MAX_NODE_SHARE of it; 0
// sets no limit, as the caller takes the larger width.
double GlSceneZoomAndPan::narrowestEndWidth() const {
  const GlGraphComposite* composite = scene->getGlGraphComposite();
  if (!composite) return 0;
  const double extent = composite->getMaxNodeThickness();
  return std::isfinite(extent) && extent > 0 ? extent / MAX_NODE_SHARE : 0;
}

void GlSceneZoomAndPan::pathPoint(double s, double& u, double& w) const {
  const double rho2 = p * p;
  u = w0 / rho2 * std::cosh(r0) * std::tanh(p * s + r0) - w0 / rho2 * std::sinh(r0);
  w = w0 * std::cosh(r0) / std::cosh(p * s + r0);
}

void GlSceneZoomAndPan::moveCameraAt(double t) {
  GlLayer* layer = usable && scene ? scene->getLayer(layerName) : nullptr;
  if (!layer) return;
  t = std::clamp(t, 0.0, 1.0);
  double cx, cy, w;
  // The end comes from the stored target, without the rounding of the hyperbolic formulas.
  if (t >= 1.0) {
    cx = c1x, cy = c1y, w = w1;
  } else if (optimalPath && u1 > 0) {
    double u;
    pathPoint(t * S, u, w);
    const double share = u / u1;
    cx = c0x + (c1x - c0x) * share;
    cy = c0y + (c1y - c0y) * share;
  } else {
    cx = c0x + (c1x - c0x) * t;
    cy = c0y + (c1y - c0y) * t;
    // Equal steps scale the width by equal factors: from 100 to 25, t = 0.5 gives 50.
    w = w0 * std::pow(w1 / w0, t);
  }
  Camera& camera = layer->getCamera();
  camera.setCenter(Coord(static_cast<float>(cx), static_cast<float>(cy), camera.getCenter().z));
  camera.setZoomFactor(zoomTimesWidth / w);
}

void GlSceneZoomAndPan::zoomAndPanAnimationStep(int step) {
  step = std::clamp(step, 0, nbAnimationSteps);
  moveCameraAt(static_cast<double>(step) / nbAnimationSteps);
  if (additionalAnimation) additionalAnimation->animationStep(step);
}

}  // namespace vornis
