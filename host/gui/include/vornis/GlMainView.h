#pragma once
#include <vornis/View.h>

namespace vornis {

class GlMainWidget;

/// A view drawn by a GlMainWidget, which it owns. The widget draws the
/// active interactor over its scene.
class GlMainView : public View {
  Q_OBJECT
 public:
  GlMainView();
  ~GlMainView() override;

  GlMainWidget* getGlMainWidget() const { return widget; }
  QWidget* graphicsWidget() const override;
  /// Renders the scene and the interactor again.
  void draw() override;

 protected:
  void interactorChanged(Interactor* interactor) override;

 private:
  GlMainWidget* widget;
};

}  // namespace vornis
