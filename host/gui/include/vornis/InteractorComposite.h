#pragma once
#include <vornis/Interactor.h>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <vector>

namespace vornis {

class InteractorComponent;

/// An interactor made of components. The composite owns them, keeps them in
/// push order, gives them its view and installs them as event filters on the
/// target in push order, so the component pushed last sees events first.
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
  /// The components in push order.
  const std::vector<InteractorComponent*>& components() const { return parts; }
  /// The object the components are installed on; null when not installed.
  QObject* target() const { return installedOn.data(); }

 private:
  void installComponent(InteractorComponent* component);

  QIcon actionIcon;
  QString actionText;
  mutable QAction* lazyAction = nullptr;
  std::vector<InteractorComponent*> parts;
  QPointer<QObject> installedOn;
};

}  // namespace vornis
