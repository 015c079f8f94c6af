/*
 * Supplies the neutral defaults an interactor falls back on when it overrides nothing: lowest
 * unsigned priority, no configuration widget, an arrow cursor and no drawing.
 */
#include <vornis/Interactor.h>
#include <vornis/Names.h>

namespace vornis {

Interactor::~Interactor() = default;

std::string Interactor::category() const {
  return names::INTERACTOR_CATEGORY;
}

std::string Interactor::icon() const {
  return ":/vornis/gui/icons/32/plugin_interactor.png";
}

QWidget* Interactor::configurationWidget() const {
  return nullptr;
}

unsigned int Interactor::priority() const {
  return 0;
}

View* Interactor::view() const {
  return boundView;
}

QCursor Interactor::cursor() const {
  return QCursor(Qt::ArrowCursor);
}

void Interactor::setView(View* view) {
  boundView = view;
}

void Interactor::undoIsDone() {}

// GlMainWidget calls compute before draw in each frame and ignores both results.
bool Interactor::compute(GlMainWidget*) {
  return false;
}

bool Interactor::draw(GlMainWidget*) {
  return false;
}

}  // namespace vornis
