#include "SessionStats.h"

#include <vornis/GlMainWidget.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace vornis {
namespace {

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return true;
    default:
      return false;
  }
}

// A press or a key: what may re-centre.
bool mayRecentre(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::KeyPress;
}

// The value below which a share q of the sorted values lie (nearest rank).
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  // For q = 0.5 and 4 values the rank is 2, so the second smallest is returned, with no averaging;
  // for q = 0.95 and 10 values ceil(9.5) gives the tenth.
  const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

std::vector<double> sortedCopy(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

nlohmann::ordered_json countMedianMax(const std::vector<double>& values) {
  const std::vector<double> sorted = sortedCopy(values);
  return {{"count", sorted.size()},
          {"median", quantile(sorted, 0.5)},
          {"max", sorted.empty() ? 0.0 : sorted.back()}};
}

}  // namespace

SessionStats::SessionStats(GlMainWidget* widget) : widget(widget) {
  clock.start();
  connect(widget, &GlMainWidget::frameDrawn, this, &SessionStats::frameEnded);
  NavigationState* navigation = &widget->navigation();
  connect(
      navigation, &NavigationState::centreRequested, this,
      [this](node) {
        if (counting && !QtGlSceneZoomAndPanAnimator::isAnimating()) requestedNs = now();
      },
      Qt::DirectConnection);
}

void SessionStats::start() {
  if (counting) return;
  counting = true;
  QCoreApplication::instance()->installEventFilter(this);
}

SessionStats::~SessionStats() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

void SessionStats::forgetWaiting() {
  inputArrivedNs = -1;
  requestedNs = -1;
  pressedNs = -1;
}

bool SessionStats::eventFilter(QObject* watched, QEvent* event) {
  // A modal dialog blocks the view's window: what waited is the user's time now.
  if (event->type() == QEvent::WindowBlocked) {
    forgetWaiting();
    return false;
  }
  if (!isInput(event->type())) return false;
  if (watched != widget) {
    // Input for another widget: the waiting input's frame is no answer to
    // it any more. Windows see input before their widgets do: not them.
    if (watched->isWidgetType()) inputArrivedNs = -1;
    return false;
  }
  // An input that led to no frame (a move over empty space) is forgotten
  // when the next one arrives: only the latest waits for its frame.
  const bool counted =
      !QtGlSceneZoomAndPanAnimator::isAnimating() && !QApplication::activeModalWidget();
  inputArrivedNs = counted ? now() : -1;
  // What a press or a key does to other widgets (a list following the
  // centre) does not make it less the start of its re-centring.
  if (mayRecentre(event->type())) {
    pressedNs = inputArrivedNs;
    if (counted) requestedNs = -1;
  }
  return false;
}

void SessionStats::frameEnded(double milliseconds) {
  if (!counting) return;
  frameMs.push_back(milliseconds);
  // The first frame of a flight that a press, a key or a request started:
  // the re-centring's, timed from that start. Its input is no input's.
  if (QtGlSceneZoomAndPanAnimator::isAnimating()) {
    const qint64 start = requestedNs >= 0 ? requestedNs : pressedNs;
    if (start >= 0) recentreMs.push_back((now() - start) / 1e6);
    requestedNs = pressedNs = inputArrivedNs = -1;
    return;
  }
  if (inputArrivedNs < 0) return;
  if (!QtGlSceneZoomAndPanAnimator::isAnimating())
    inputMs.push_back((now() - inputArrivedNs) / 1e6);
  inputArrivedNs = -1;
}

nlohmann::ordered_json SessionStats::frames() const {
  const std::vector<double> sorted = sortedCopy(frameMs);
  return {
      {"count", sorted.size()}, {"median", quantile(sorted, 0.5)}, {"p95", quantile(sorted, 0.95)}};
}

nlohmann::ordered_json SessionStats::inputs() const {
  return countMedianMax(inputMs);
}

nlohmann::ordered_json SessionStats::recentres() const {
  return countMedianMax(recentreMs);
}

}  // namespace vornis
