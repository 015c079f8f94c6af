#pragma once
#include <vornis/GLInteractorComponent.h>
#include <QPoint>
#include <QPointer>

namespace vornis {

class GlMainWidget;

/// Pan and zoom with the mouse and the keyboard on the camera of the layer
/// "Main" of the widget it filters: the wheel zooms keeping the point under
/// the cursor in place, a left drag pans, the arrow keys pan and + / - zoom
/// (keys held with Alt, Ctrl or Meta are left to the application).
///
/// Every event moves the camera at once, but the scene is rendered once per
/// batch: the first event of a batch posts one draw request, which runs
/// after the events already queued (a fast wheel or a key repeat delivers
/// many in one go). On a million-node tree a fling of the wheel then costs
/// one frame, not one per notch.
class MousePanNZoomNavigator : public GLInteractorComponent {
  Q_OBJECT
 public:
  MousePanNZoomNavigator() = default;
  ~MousePanNZoomNavigator() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool wheel(GlMainWidget* widget, QEvent* event);
  bool key(GlMainWidget* widget, QEvent* event);
  bool mouse(GlMainWidget* widget, QEvent* event);
  /// Renders widget's scene once the events queued now are handled.
  void scheduleDraw(GlMainWidget* widget);
  void drawScheduled();

  bool dragging = false;
  QPoint lastPosition;
  bool drawPosted = false;
  QPointer<GlMainWidget> pendingDraw;  // the widget the posted request renders
};

}  // namespace vornis
