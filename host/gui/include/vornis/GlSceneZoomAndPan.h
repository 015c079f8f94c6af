#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Names.h>
#include <cmath>
#include <string>

namespace vornis {

class AdditionalGlSceneAnimation;
class GlScene;

/// The camera path of an animated zoom-and-pan from the current camera of a
/// scene layer onto a target box, after van Wijk and Nuij ("Smooth and
/// efficient zooming and panning", 2003): the path that is the shortest in
/// their metric of perceived motion, zooming out while it pans far and in
/// again near the target. p is their rho (how much zooming out is
/// preferred to panning); a non-optimal path interpolates the centre
/// linearly and the zoom geometrically.
///
/// The camera keeps its direction: only its centre, eye and zoom factor
/// change. At t = 1 the box is centred and fills the viewport in its
/// tighter dimension, unless that would magnify more than a node is worth:
/// the end view is never closer than one where the scene graph's thickest
/// node (GlScene::getGlGraphComposite()->getMaxNodeThickness(): the largest
/// smaller side, so that the long bars of an icicle do not hold the view
/// back) spans MAX_NODE_SHARE of the shorter viewport side; a box smaller than that
/// (a leaf) is shown centred in that wider view. Without a graph composite
/// there is no such bound.
class GlSceneZoomAndPan {
 public:
  /// The largest share of the shorter viewport side one node may take at the end.
  static constexpr double MAX_NODE_SHARE = 1.0 / 3.0;

  GlSceneZoomAndPan(GlScene* scene, const BoundingBox& boundingBox,
                    const std::string& layerName = names::MAIN_LAYER, int nbAnimationSteps = 50,
                    bool optimalPath = true, double p = std::sqrt(1.6));
  virtual ~GlSceneZoomAndPan();

  void setNbAnimationSteps(int steps);
  int getNbAnimationSteps() const { return nbAnimationSteps; }
  /// Also stepped by zoomAndPanAnimationStep; not owned.
  void setAdditionalGlSceneAnimation(AdditionalGlSceneAnimation* animation);

  /// Moves the camera to step / getNbAnimationSteps() of the path, and steps
  /// the additional animation.
  void zoomAndPanAnimationStep(int step);
  /// Moves the camera to the point of the path at t in [0, 1].
  void moveCameraAt(double t);
  /// The length of the path in van Wijk and Nuij's metric (0 when the
  /// camera is already there).
  double pathLength() const { return S; }
  /// The world extent of the shorter viewport side at the end of the path.
  double endVisibleWidth() const { return w1; }
  /// Whether there is a camera to move (the layer exists, the box and the viewport are not empty).
  bool isUsable() const { return usable; }

 protected:
  GlScene* scene;
  std::string layerName;
  int nbAnimationSteps;
  bool optimalPath;
  double p;
  AdditionalGlSceneAnimation* additionalAnimation = nullptr;

 private:
  void setUpPath(const BoundingBox& boundingBox);
  /// The visible width no end view may go below (0 for no bound).
  double narrowestEndWidth() const;
  /// Centre offset u along the path and visible width w at path length s.
  void pathPoint(double s, double& u, double& w) const;

  bool usable = false;
  double c0x = 0, c0y = 0, w0 = 1;  // start: centre, visible width
  double c1x = 0, c1y = 0, w1 = 1;  // end
  double u1 = 0;                    // distance between the centres
  double r0 = 0, r1 = 0, S = 0;
  float eyeDistance = 0;  // eye - centre, kept along the path
  float eyeX = 0, eyeY = 0, eyeZ = 0;
  double zoomTimesWidth = 1;  // zoom factor x visible width, constant for a camera
};

}  // namespace vornis
