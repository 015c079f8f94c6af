/*
 * Runs a set of owned components as one interactor and contains their exceptions. install puts one
 * filter per component on the target and calls init; uninstall removes the filters, calls clear
 * and unbinds the view. Calls into components go through guarded, where the first exception marks
 * the whole composite as broken and emits failed. From then on ordinary calls are skipped and
 * return false, while cleanup calls still run.
 */
#include <vornis/InteractorComponent.h>
#include <vornis/InteractorComposite.h>
#include <QAction>
#include <cstdio>
#include <exception>

namespace vornis {

/// Stands for one component on the target: Qt calls event filters itself,
/// so this filter is what the target knows, and it calls the component's
/// eventFilter inside the composite's guard.
class InteractorComposite::ComponentFilter : public QObject {
 public:
  ComponentFilter(InteractorComposite& owner, InteractorComponent& component)
      : owner(owner), component(component) {}

  InteractorComponent* filtered() const { return &component; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    return owner.guarded("eventFilter", [&] { return component.eventFilter(watched, event); });
  }

 private:
  InteractorComposite& owner;
  InteractorComponent& component;
};

InteractorComposite::InteractorComposite(const QIcon& icon, const QString& text)
    : actionIcon(icon), actionText(text) {}

InteractorComposite::~InteractorComposite() {
  // Components must stop filtering before they go; the view they know may
  // already be gone, so they are not told about it.
  removeFilters();
  // The composite owns what push_back was given, so a component must not be deleted elsewhere
  // while it is still listed.
  for (InteractorComponent* c : parts) delete c;
}

QAction* InteractorComposite::action() const {
  // Created on first request and parented to this object, which deletes it.
  if (!lazyAction) {
    auto* self = const_cast<InteractorComposite*>(this);
    lazyAction = new QAction(actionIcon, actionText, self);
    lazyAction->setCheckable(true);
  }
  return lazyAction;
}

// Unbinding passes evenAfterFailure, so components drop their view even when the composite is
// broken; binding is skipped in that state.
void InteractorComposite::setView(View* view) {
  Interactor::setView(view);
  // Unbinding twice (uninstall, then the view letting go) tells the components once.
  for (InteractorComponent* c : parts)
    if (view || c->view())
      guarded(
          "viewChanged",
          [&] {
            c->setView(view);
            return true;
          },
          !view);
}

void InteractorComposite::install(QObject* target) {
  // Installing again first undoes the old installation, which also unbinds the view through
  // setView(nullptr).
  if (installedOn) uninstall();
  installedOn = target;
  if (!target) return;
  for (InteractorComponent* c : parts) installComponent(c);
}

void InteractorComposite::installComponent(InteractorComponent* component) {
  filters.push_back(std::make_unique<ComponentFilter>(*this, *component));
  // Qt calls the most recently installed filter first, so later components see an event before
  // earlier ones and can consume it.
  installedOn->installEventFilter(filters.back().get());
  guarded("init", [&] {
    component->init();
    return true;
  });
}

void InteractorComposite::removeFilters() {
  if (QObject* t = installedOn.data())
    for (const auto& f : filters) t->removeEventFilter(f.get());
  filters.clear();
}

void InteractorComposite::uninstall() {
  // Filters go first so that no event reaches a component that has been cleared. With no target
  // left, clear is not called, but the filters are still dropped and the view unbound below.
  if (installedOn) {
    removeFilters();
    for (InteractorComponent* c : parts)
      guarded(
          "clear",
          [&] {
            c->clear();
            return true;
          },
          true);
  }
  filters.clear();
  installedOn = nullptr;
  // Comes after the clear calls, so components can still use their view while clearing.
  setView(nullptr);
}

// Takes ownership and brings a late component up to date: it gets the current view first, then its
// filter and init if a target is installed. Null is ignored.
void InteractorComposite::push_back(InteractorComponent* component) {
  if (!component) return;
  parts.push_back(component);
  if (view())
    guarded("viewChanged", [&] {
      component->setView(view());
      return true;
    });
  if (installedOn) installComponent(component);
}

// Ends event delivery to one component, which stays in parts. The loop returns right after erase
// because the iterator is no longer valid.
void InteractorComposite::stopFiltering(InteractorComponent* component) {
  for (auto it = filters.begin(); it != filters.end(); ++it)
    if ((*it)->filtered() == component) {
      if (QObject* t = installedOn.data()) t->removeEventFilter(it->get());
      filters.erase(it);
      return;
    }
}

bool InteractorComposite::guarded(const char* stage, const std::function<bool()>& call,
                                  bool evenAfterFailure) {
  // A false result from eventFilter means the event is not consumed, so a broken composite lets
  // input pass on to the target.
  if (broken && !evenAfterFailure) return false;
  try {
    return call();
  } catch (const std::exception& e) {
    fail(stage, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    fail(stage, QStringLiteral("an exception of unknown type"));
  }
  return false;
}

void InteractorComposite::fail(const char* stage, const QString& reason) {
  if (broken) return;  // reported once: later faults follow from the first
  // Set before the signal goes out, so a further fault while slots run is not reported again.
  broken = true;
  const QString what = QStringLiteral("%1 threw: %2").arg(QLatin1String(stage), reason);
  const QString interactor = QString::fromStdString(name());
  std::fprintf(stderr, "vornis: interactor \"%s\" stopped: %s\n", qUtf8Printable(interactor),
               qUtf8Printable(what));
  Q_EMIT failed(interactor, what);
}

}  // namespace vornis
