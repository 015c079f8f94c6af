#pragma once
#include <vornis/GlSceneZoomAndPan.h>
#include <vornis/Names.h>
#include <QPointer>
#include <cmath>
#include <string>

namespace vornis {

class GlMainWidget;

/// Runs a zoom-and-pan on a widget's scene in real time. A flight takes
/// duration milliseconds (times the host's duration scale), whatever the
/// length of its path: a press must feel the same on a near child and after
/// a climb across the whole tree. The camera moves along the path at a
/// constant rate of van Wijk and Nuij's perceived motion. velocity is
/// accepted for callers written against the classic signature and shapes
/// nothing: the path's shape is p's, its timing the duration's.
///
/// animateZoomAndPan() blocks in a nested event loop, driven by a timer,
/// until the camera is on the target: the widget repaints (draw) at every
/// step and keeps receiving events meanwhile. A widget destroyed during the
/// animation ends it at once.
class QtGlSceneZoomAndPanAnimator : public GlSceneZoomAndPan {
 public:
  QtGlSceneZoomAndPanAnimator(GlMainWidget* glWidget, const BoundingBox& boundingBox,
                              double duration = 1000,
                              const std::string& layerName = names::MAIN_LAYER,
                              bool optimalPath = true, double velocity = 1.1,
                              double p = std::sqrt(1.6));
  ~QtGlSceneZoomAndPanAnimator() override;

  /// Returns once the animation has ended (at once when there is nothing to move).
  void animateZoomAndPan();
  /// The time the animation takes, in milliseconds, after the duration
  /// scale; the run ends on the first step at or after it.
  double animationDuration() const;

  /// Host-wide factor on every animation's duration, for tests and scripts
  /// (1 by default; 0 jumps to the end in one step). Plugins never set it.
  static void setDurationScale(double scale);
  static double durationScale();
  /// Whether some animation of the process is running now (in animateZoomAndPan).
  static bool isAnimating();

 private:
  QPointer<GlMainWidget> glWidget;
  double durationMsec;
};

}  // namespace vornis
