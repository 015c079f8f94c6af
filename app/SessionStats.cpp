/*
 * Measures frame times and input latencies of one widget while the program runs. An event filter
 * on the application notes when input reaches the widget, and frameEnded() closes that measurement
 * when the next frame is done. Both share inputArrivedNs, a single slot, so one input at most
 * waits at a time. frames() and inputs() summarise the recorded values as JSON.
 */
#include "SessionStats.h"

#include <vornis/GlMainWidget.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QCoreApplication>
#include <QEvent>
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

}  // namespace

SessionStats::SessionStats(GlMainWidget* widget) : widget(widget) {
  // The clock must run before the filter is installed, because eventFilter() reads it.
  clock.start();
  QCoreApplication::instance()->installEventFilter(this);
  connect(widget, &GlMainWidget::frameDrawn, this, &SessionStats::frameEnded);
}

SessionStats::~SessionStats() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool SessionStats::eventFilter(QObject* watched, QEvent* event) {
  // An input that led to no frame (a move over empty space) is forgotten
  // when the next one arrives: only the latest waits for its frame.
  if (watched == widget && isInput(event->type()))
    inputArrivedNs = QtGlSceneZoomAndPanAnimator::isAnimating() ? -1 : clock.nsecsElapsed();
  // False lets the event travel on to the widget.
  return false;
}

void SessionStats::frameEnded(double milliseconds) {
  frameMs.push_back(milliseconds);
  // The frame time above is kept even when no input waits.
  if (inputArrivedNs < 0) return;
  if (!QtGlSceneZoomAndPanAnimator::isAnimating())
    inputMs.push_back((clock.nsecsElapsed() - inputArrivedNs) / 1e6);
  // Cleared even when a flight discards the measurement, so no later frame can answer the same
  // input.
  inputArrivedNs = -1;
}

nlohmann::ordered_json SessionStats::frames() const {
  const std::vector<double> sorted = sortedCopy(frameMs);
  return {
      {"count", sorted.size()}, {"median", quantile(sorted, 0.5)}, {"p95", quantile(sorted, 0.95)}};
}

nlohmann::ordered_json SessionStats::inputs() const {
  const std::vector<double> sorted = sortedCopy(inputMs);
  return {{"count", sorted.size()},
          {"median", quantile(sorted, 0.5)},
          {"max", sorted.empty() ? 0.0 : sorted.back()}};
}

}  // namespace vornis
