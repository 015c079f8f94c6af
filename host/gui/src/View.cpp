/*
 * Binds at most one interactor to a view at a time, fully undoing the previous binding before
 * making the next.
 */
#include <vornis/Interactor.h>
#include <vornis/View.h>
#include <QWidget>

namespace vornis {

View::~View() {
  // Subclasses are gone by now; only the interactor's binding is undone.
  if (Interactor* i = active.data()) {
    i->uninstall();
    i->setView(nullptr);
  }
}

void View::setInteractor(Interactor* interactor) {
  if (Interactor* previous = active.data()) {
    if (previous == interactor) return;
    disconnect(previous, &Interactor::failed, this, &View::interactorFailed);
    previous->uninstall();
    previous->setView(nullptr);
  }
  active = interactor;
  if (interactor) {
    // Queued, so interactorFailed runs later from the event loop, not inside the interactor code
    // that emits the signal.
    connect(interactor, &Interactor::failed, this, &View::interactorFailed, Qt::QueuedConnection);
    interactor->setView(this);
    interactor->install(graphicsWidget());
  }
  // Also runs for null, but not when the current interactor is set again.
  interactorChanged(interactor);
}

void View::interactorChanged(Interactor*) {}

}  // namespace vornis
