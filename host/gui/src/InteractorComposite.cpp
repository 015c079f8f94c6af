#include <vornis/InteractorComponent.h>
#include <vornis/InteractorComposite.h>
#include <QAction>

namespace vornis {

InteractorComposite::InteractorComposite(const QIcon& icon, const QString& text)
    : actionIcon(icon), actionText(text) {}

InteractorComposite::~InteractorComposite() {
  // Components must stop filtering before they go; the view they know may
  // already be gone, so they are not told about it.
  if (QObject* t = installedOn.data())
    for (InteractorComponent* c : parts) t->removeEventFilter(c);
  for (InteractorComponent* c : parts) delete c;
}

QAction* InteractorComposite::action() const {
  if (!lazyAction) {
    auto* self = const_cast<InteractorComposite*>(this);
    lazyAction = new QAction(actionIcon, actionText, self);
    lazyAction->setCheckable(true);
  }
  return lazyAction;
}

void InteractorComposite::setView(View* view) {
  Interactor::setView(view);
  // Unbinding twice (uninstall, then the view letting go) tells the components once.
  for (InteractorComponent* c : parts)
    if (view || c->view()) c->setView(view);
}

void InteractorComposite::install(QObject* target) {
  if (installedOn) uninstall();
  installedOn = target;
  if (!target) return;
  for (InteractorComponent* c : parts) installComponent(c);
}

void InteractorComposite::installComponent(InteractorComponent* component) {
  installedOn->installEventFilter(component);
  component->init();
}

void InteractorComposite::uninstall() {
  if (QObject* t = installedOn.data()) {
    for (InteractorComponent* c : parts) t->removeEventFilter(c);
    for (InteractorComponent* c : parts) c->clear();
  }
  installedOn = nullptr;
  setView(nullptr);
}

void InteractorComposite::push_back(InteractorComponent* component) {
  if (!component) return;
  parts.push_back(component);
  if (view()) component->setView(view());
  if (installedOn) installComponent(component);
}

}  // namespace vornis
