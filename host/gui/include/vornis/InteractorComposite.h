#pragma once
#include <vornis/Interactor.h>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vornis {

class InteractorComponent;

/// An interactor made of components. The composite owns them, keeps them in
/// push order, gives them its view and installs, for each of them in push
/// order, an event filter on the target that hands the target's events to
/// the component's eventFilter (the target as watched object): the
/// component pushed last sees events first.
///
/// A component is plugin code, and the host must outlive its faults: every
/// call into a component (events, compute, draw, viewChanged, init, clear)
/// runs inside guarded(). The first exception is reported on stderr with
/// the interactor's name, failed() is emitted, and from then on the
/// composite passes no event and no compute or draw to its components; it
/// still binds them off and clears them when uninstalled.
///
/// Subclasses implement construct() (pushing the components), name() and the
/// other metadata, and isCompatible().
class InteractorComposite : public Interactor {
  Q_OBJECT
 public:
  InteractorComposite(const QIcon& icon, const QString& text);
  /// Uninstalls the components and deletes them.
  ~InteractorComposite() override;

  /// The action with the icon and text given at construction.
  QAction* action() const override;
  /// Gives every component the view (each one's viewChanged is called).
  void setView(View* view) override;
  /// Installs every component on target, in push order, then calls their init().
  void install(QObject* target) override;
  /// Removes the components from the target, calls their clear(), and
  /// gives them a null view.
  void uninstall() override;

  /// Takes ownership of component and appends it. A composite already bound
  /// or installed binds and installs the new component at once.
  void push_back(InteractorComponent* component);
  /// Stops passing the target's events to component, which stays owned,
  /// bound and drawn (a component is not itself an event filter of the
  /// target: removeEventFilter(component) does nothing).
  void stopFiltering(InteractorComponent* component);
  /// The components in push order.
  const std::vector<InteractorComponent*>& components() const { return parts; }
  /// The object the components are installed on; null when not installed.
  QObject* target() const { return installedOn.data(); }
  /// Whether a call into a component threw; the composite is then inert.
  bool hasFailed() const { return broken; }

 protected:
  /// Runs call, a call into a component named by stage ("draw", ...),
  /// and returns its result. Once the composite has failed it does not run
  /// call (unless evenAfterFailure, for the calls that release things) and
  /// returns false. An exception thrown by call makes the composite fail:
  /// reported once, failed() emitted, false returned.
  bool guarded(const char* stage, const std::function<bool()>& call, bool evenAfterFailure = false);

 private:
  class ComponentFilter;

  void installComponent(InteractorComponent* component);
  void removeFilters();
  void fail(const char* stage, const QString& reason);

  QIcon actionIcon;
  QString actionText;
  mutable QAction* lazyAction = nullptr;
  std::vector<InteractorComponent*> parts;
  // One per installed component, in push order; installed on installedOn.
  std::vector<std::unique_ptr<ComponentFilter>> filters;
  QPointer<QObject> installedOn;
  bool broken = false;
};

}  // namespace vornis
