#pragma once
#include <vornis/Node.h>
#include <QObject>

namespace vornis {

/// Where the user is in the graph a widget shows, as a navigating
/// interactor reports it: the node the view is centred on and the node
/// under the pointer (invalid for none). The host shows them (window title,
/// status bar, tooltip, scripts); interactors that do not navigate leave
/// them invalid. Owned by the widget; the signals fire only on a change.
class NavigationState : public QObject {
  Q_OBJECT
 public:
  explicit NavigationState(QObject* parent = nullptr) : QObject(parent) {}

  node centre() const { return centreNode; }
  node hovered() const { return hoveredNode; }

  void setCentre(node n);
  void setHovered(node n);
  /// Both invalid (the interactor let go of the view).
  void clear();

 Q_SIGNALS:
  void centreChanged();
  void hoveredChanged();

 private:
  node centreNode;
  node hoveredNode;
};

}  // namespace vornis
