#pragma once
#include <QObject>

namespace vornis {

class View;

/// One part of an interactor composite: an event filter on the view's
/// widget that knows the view it serves. The composite sets the view
/// (setView, which calls viewChanged), installs the component on the
/// widget, calls init() once installed and clear() when uninstalled.
class InteractorComponent : public QObject {
  Q_OBJECT
 public:
  InteractorComponent() = default;
  ~InteractorComponent() override;

  /// Called once the component filters the widget's events.
  virtual void init();
  /// Releases what the component shows or holds for its view.
  virtual void clear();
  /// Called after the view changed; view() already answers the new one (may be null).
  virtual void viewChanged(View* view);

  /// The view the component serves; null when none.
  View* view() const { return boundView; }
  /// Stores the view and calls viewChanged(view).
  void setView(View* view);

 private:
  View* boundView = nullptr;
};

}  // namespace vornis
