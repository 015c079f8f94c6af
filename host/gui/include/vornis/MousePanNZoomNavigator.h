#pragma once
#include <vornis/GLInteractorComponent.h>
#include <QPoint>

namespace vornis {

class GlMainWidget;

/// Pan and zoom with the mouse and the keyboard on the camera of the layer
/// "Main" of the widget it filters: the wheel zooms keeping the point under
/// the cursor in place, a left drag pans, the arrow keys pan and + / - zoom.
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

  bool dragging = false;
  QPoint lastPosition;
};

}  // namespace vornis
