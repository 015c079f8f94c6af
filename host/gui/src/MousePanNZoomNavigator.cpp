/*
 * Turns wheel, key and mouse events of a GlMainWidget into pans and zooms of its main layer's
 * camera. The event filter picks a handler by event type; the handler changes the camera at once
 * and asks for a draw through scheduleDraw, which merges a burst of events into one queued redraw.
 * Returning true stops the event there, while false lets it travel on to other filters and the
 * widget.
 */
#include <vornis/Camera.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace vornis {

namespace {

constexpr double ZOOM_STEP = 1.1;      // per wheel notch or key press
constexpr double KEY_PAN_SHARE = 0.1;  // of the shorter viewport side, per key press

Camera* mainCamera(GlMainWidget* widget) {
  GlLayer* layer = widget->getScene()->getLayer(names::MAIN_LAYER);
  return layer ? &layer->getCamera() : nullptr;
}

// OpenGL window coordinates (y up) of a widget point (y down).
Coord windowPoint(GlMainWidget* widget, const QPointF& position) {
  // With a ratio of 2 and a viewport 800 pixels high, widget point (100, 50) becomes window point
  // (200, 700).
  const qreal ratio = widget->devicePixelRatioF();
  const Viewport& viewport = widget->getScene()->getViewport();
  return Coord(static_cast<float>(position.x() * ratio),
               static_cast<float>(viewport.height - position.y() * ratio), 0.f);
}

// Zooms by factor keeping the world point under window point fixed.
void zoomAt(Camera& camera, double factor, const Coord& window) {
  // If the centre is 0 and the mouse is over world x 10, doubling the zoom puts 5 under it; adding
  // 10 - 5 to the centre brings 10 back. At a zoom limit both points agree and the view stays
  // still.
  const Coord before = camera.viewportTo3DWorld(window);
  camera.setZoomFactor(camera.getZoomFactor() * factor);
  const Coord after = camera.viewportTo3DWorld(window);
  camera.setCenter(camera.getCenter() + (before - after));
}

// Moves the view by a number of pixels (content follows the mouse).
void panPixels(Camera& camera, double dx, double dy) {
  const double pixel = camera.getPixelSize();
  camera.setCenter(camera.getCenter() -
                   Coord(static_cast<float>(dx * pixel), static_cast<float>(dy * pixel), 0.f));
}

}  // namespace

MousePanNZoomNavigator::~MousePanNZoomNavigator() = default;

bool MousePanNZoomNavigator::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<GlMainWidget*>(watched);
  if (!widget || !event) return false;
  switch (event->type()) {
    case QEvent::Wheel:
      return wheel(widget, event);
    case QEvent::KeyPress:
      return key(widget, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      return mouse(widget, event);
    default:
      return false;
  }
}

bool MousePanNZoomNavigator::wheel(GlMainWidget* widget, QEvent* event) {
  auto* e = static_cast<QWheelEvent*>(event);
  // Qt reports 120 units per usual notch. Finer devices send fractions: 60 units give 1.1 to the
  // power 0.5, about 1.049. Purely horizontal scrolling gives 0 and is left unhandled.
  const double notches = e->angleDelta().y() / 120.0;
  Camera* camera = mainCamera(widget);
  if (!camera || notches == 0.0) return false;
  zoomAt(*camera, std::pow(ZOOM_STEP, notches), windowPoint(widget, e->position()));
  scheduleDraw(widget);
  return true;
}

bool MousePanNZoomNavigator::key(GlMainWidget* widget, QEvent* event) {
  auto* e = static_cast<QKeyEvent*>(event);
  // Alt+arrows (history) and Ctrl+arrows are the application's, not the camera's.
  if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
  Camera* camera = mainCamera(widget);
  if (!camera) return false;
  const Viewport viewport = camera->getViewport();
  // In device pixels: an 800 by 600 viewport pans by 60 per press, whatever the zoom.
  const double step = KEY_PAN_SHARE * std::min(viewport.width, viewport.height);
  const Coord middle(viewport.x + viewport.width / 2.f, viewport.y + viewport.height / 2.f, 0.f);
  switch (e->key()) {
    // The arrows move the view, so the content shifts the opposite way: Left pushes it to the
    // right.
    case Qt::Key_Left:
      panPixels(*camera, step, 0);
      break;
    case Qt::Key_Right:
      panPixels(*camera, -step, 0);
      break;
    case Qt::Key_Up:
      panPixels(*camera, 0, -step);
      break;
    case Qt::Key_Down:
      panPixels(*camera, 0, step);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoomAt(*camera, ZOOM_STEP, middle);
      break;
    case Qt::Key_Minus:
      zoomAt(*camera, 1.0 / ZOOM_STEP, middle);
      break;
    default:
      return false;
  }
  scheduleDraw(widget);
  return true;
}

bool MousePanNZoomNavigator::mouse(GlMainWidget* widget, QEvent* event) {
  auto* e = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseButtonPress) {
    // Only the left button alone, without modifiers, starts a drag; pressing a second button
    // during a drag ends it. Press and release are passed on so that clicks still reach others.
    dragging = e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier;
    lastPosition = e->pos();
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    dragging = false;
    return false;
  }
  // The button state is checked again because the release may have gone to another receiver.
  if (!dragging || !(e->buttons() & Qt::LeftButton)) {
    dragging = false;
    return false;
  }
  Camera* camera = mainCamera(widget);
  if (!camera) return false;
  const QPoint delta = e->pos() - lastPosition;
  lastPosition = e->pos();
  const qreal ratio = widget->devicePixelRatioF();
  // Mouse y grows downwards and window y upwards, hence the minus: 10 right and 5 down at ratio 2
  // become (20, -10).
  panPixels(*camera, delta.x() * ratio, -delta.y() * ratio);
  scheduleDraw(widget);
  return true;
}

void MousePanNZoomNavigator::scheduleDraw(GlMainWidget* widget) {
  pendingDraw = widget;
  // The camera already holds the newest state when the queued draw runs, so one draw shows all the
  // moves made before it.
  if (drawPosted) return;  // the request already posted covers this event
  drawPosted = true;
  // The request is delivered to this object, so it goes with the navigator.
  QMetaObject::invokeMethod(
      this, [this] { drawScheduled(); }, Qt::QueuedConnection);
}

void MousePanNZoomNavigator::drawScheduled() {
  // The flag and the pointer are reset before drawing, so a request made during the draw posts a
  // new one and is not lost.
  drawPosted = false;
  GlMainWidget* widget = pendingDraw.data();
  pendingDraw = nullptr;
  if (widget) widget->draw(false);
}

}  // namespace vornis
