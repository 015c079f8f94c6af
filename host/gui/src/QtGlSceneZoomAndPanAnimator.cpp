/*
 * Plays a zoom and pan on a widget in real time. The constructor turns the scaled duration into a
 * step count; animateZoomAndPan then blocks in a local event loop, where a timer picks the step
 * due by the clock, moves the camera and draws. Other events are still handled meanwhile, so the
 * widget can vanish or another animation can start.
 */
#include <vornis/GlMainWidget.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vornis {

namespace {

double scaleOfDurations = 1.0;
int runningAnimations = 0;  // nested runs count (one animation may start in another's loop)

// Counts a run for as long as it is in scope, so early returns and exceptions also lower the
// count.
struct RunningAnimation {
  RunningAnimation() { ++runningAnimations; }
  ~RunningAnimation() { --runningAnimations; }
  RunningAnimation(const RunningAnimation&) = delete;
  RunningAnimation& operator=(const RunningAnimation&) = delete;
};

constexpr double FRAMES_PER_SECOND = 40.0;

}  // namespace

void QtGlSceneZoomAndPanAnimator::setDurationScale(double scale) {
  // Zero is accepted and makes animations jump straight to their end; negative, infinite and NaN
  // scales fall back to 1.
  scaleOfDurations = scale >= 0 && std::isfinite(scale) ? scale : 1.0;
}

double QtGlSceneZoomAndPanAnimator::durationScale() {
  return scaleOfDurations;
}

bool QtGlSceneZoomAndPanAnimator::isAnimating() {
  return runningAnimations > 0;
}

QtGlSceneZoomAndPanAnimator::QtGlSceneZoomAndPanAnimator(
    GlMainWidget* glWidget, const BoundingBox& boundingBox, double duration,
    const std::string& layerName, bool optimalPath, double /*velocity*/, double p)
    : GlSceneZoomAndPan(glWidget ? glWidget->getScene() : nullptr, boundingBox, layerName, 1,
                        optimalPath, p),
      glWidget(glWidget),
      durationMsec(std::isfinite(duration) ? std::max(0.0, duration) : 1000.0) {
  // The base was given a single step because the duration is known only now. At 40 frames per
  // second 1000 ms gives 40 steps, and 1010 ms gives 40.4, rounded up to 41.
  const double steps = std::ceil(animationDuration() / 1000.0 * FRAMES_PER_SECOND);
  setNbAnimationSteps(static_cast<int>(std::clamp(steps, 1.0, 1e6)));
}

QtGlSceneZoomAndPanAnimator::~QtGlSceneZoomAndPanAnimator() = default;

double QtGlSceneZoomAndPanAnimator::animationDuration() const {
  return durationMsec * scaleOfDurations;
}

void QtGlSceneZoomAndPanAnimator::animateZoomAndPan() {
  if (!glWidget || !isUsable()) return;
  RunningAnimation running;
  const int steps = getNbAnimationSteps();
  // The scale is read again here, so a change since construction alters the running time but not
  // the number of steps.
  const double total = animationDuration();
  if (steps <= 1 || total <= 0) {
    zoomAndPanAnimationStep(steps);
    glWidget->draw(false);
    return;
  }
  QEventLoop loop;
  QTimer timer;
  QElapsedTimer clock;
  int done = 0;
  // Steps follow the clock, so slow frames skip steps instead of
  // stretching the animation, and a step is never shown before its time:
  // the last one comes once the whole duration has passed.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
    if (!glWidget) {
      loop.quit();
      return;
    }
    // With 40 steps over 1000 ms, 130 ms gives 5.2, so step 5 is due; if step 2 was shown last, 3
    // and 4 are skipped.
    const int due = static_cast<int>(std::floor(clock.elapsed() / total * steps));
    if (due <= done) return;  // a tick ahead of the clock
    done = std::min(steps, due);
    zoomAndPanAnimationStep(done);
    // Checked again because the step also runs the additional animation, and the draw can outlive
    // neither the widget nor its context.
    if (glWidget) glWidget->draw(false);
    if (done >= steps || !glWidget) loop.quit();
  });
  // Ends the wait as soon as the widget is destroyed, without needing another tick.
  QObject::connect(glWidget.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  timer.setTimerType(Qt::PreciseTimer);
  timer.start(std::max(1, static_cast<int>(total / steps)));
  clock.start();
  loop.exec();
}

}  // namespace vornis
