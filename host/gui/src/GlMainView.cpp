#include <vornis/GlMainView.h>
#include <vornis/GlMainWidget.h>

namespace vornis {

GlMainView::GlMainView() : widget(new GlMainWidget()) {}

GlMainView::~GlMainView() {
  // The interactor lets go of the widget while it still exists.
  setInteractor(nullptr);
  delete widget;
  widget = nullptr;
}

QWidget* GlMainView::graphicsWidget() const {
  return widget;
}

void GlMainView::draw() {
  widget->draw();
}

void GlMainView::interactorChanged(Interactor* interactor) {
  widget->setInteractor(interactor);
  widget->draw(false);
}

}  // namespace vornis
